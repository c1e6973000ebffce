// Loads the game: the wasm and its data file with a progress bar, then starts it. Registers the
// service worker so that the page starts offline after the first visit.
(function () {
  'use strict';
  var loading = document.getElementById('loading');
  var fill = document.getElementById('fill');
  var label = document.getElementById('label');
  // Bytes seen of each download, and how many are expected (from Content-Length, else a guess).
  var parts = { wasm: [0, 0], data: [0, 0] };

  function show() {
    var got = 0, total = 0;
    for (var k in parts) { got += parts[k][0]; total += parts[k][1]; }
    var pct = total > 0 ? Math.min(100, Math.round(100 * got / total)) : 0;
    fill.style.width = pct + '%';
    loading.setAttribute('aria-valuenow', String(pct));
  }

  function fail(why) {
    loading.classList.add('failed');
    var ja = (navigator.language || '').indexOf('ja') === 0;
    label.textContent = (ja ? '読み込めませんでした: ' : 'The game could not be loaded: ') + why;
  }

  // Fetches a file of the page, reporting progress; resolves to its bytes.
  function download(name, url) {
    return fetch(url).then(function (r) {
      if (!r.ok) throw new Error(url + ': HTTP ' + r.status);
      var total = Number(r.headers.get('Content-Length')) || 0;
      parts[name][1] = total;
      if (!r.body || !r.body.getReader) return r.arrayBuffer();
      var reader = r.body.getReader(), chunks = [], got = 0;
      function pump() {
        return reader.read().then(function (step) {
          if (step.done) {
            var out = new Uint8Array(got), at = 0;
            chunks.forEach(function (c) { out.set(c, at); at += c.length; });
            parts[name][0] = parts[name][1] = got;
            show();
            return out.buffer;
          }
          chunks.push(step.value);
          got += step.value.length;
          parts[name][0] = got;
          if (parts[name][1] < got) parts[name][1] = got;
          show();
          return pump();
        });
      }
      return pump();
    });
  }

  window.Module = {
    canvas: document.getElementById('canvas'),
    print: function (t) { console.log(t); },
    printErr: function (t) { console.warn(t); },
    onGameStarted: function () {
      loading.style.display = 'none';
      window.tavelonStartedAt = performance.now();
    },
    onGameFailed: fail,
    onAbort: function (what) { fail(String(what)); },
    // The data file goes through Emscripten's own loader; its bytes are fetched here first.
    getPreloadedPackage: function (name) { return Module.tavelonData; }
  };

  Promise.all([download('wasm', 'tavelon.wasm'), download('data', 'tavelon.data')]).then(function (files) {
    Module.wasmBinary = files[0];
    Module.tavelonData = files[1];
    var s = document.createElement('script');
    s.src = 'tavelon.js';
    s.onerror = function () { fail('tavelon.js'); };
    document.body.appendChild(s);
  }).catch(function (e) { fail(e.message || String(e)); });

  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('sw.js').catch(function (e) { console.warn('service worker: ' + e); });
    });
  }
})();
