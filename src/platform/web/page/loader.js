// Loads the game: the wasm and its data file with a progress bar, then starts it. Registers the
// service worker so that the page starts offline after the first visit.
(function () {
  'use strict';
  var loading = document.getElementById('loading');
  var fill = document.getElementById('fill');
  var label = document.getElementById('label');
  // Bytes seen of each download, and how many are expected (from Content-Length, else a guess).
  var parts = { wasm: [0, 0], data: [0, 0] };
  // When each step of the start was reached (ms since the page was asked for): the budget
  // figures print them.
  var marks = window.tavelonMarks = {};
  function mark(name) { if (!(name in marks)) marks[name] = Math.round(performance.now()); }
  mark('loader');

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

  // Reads a response's body, counting its bytes into the progress bar; resolves to the bytes.
  function count(name, body) {
    var reader = body.getReader(), chunks = [], got = 0;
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
  }

  function fetched(name, url) {
    return fetch(url).then(function (r) {
      if (!r.ok) throw new Error(url + ': HTTP ' + r.status);
      parts[name][1] = Number(r.headers.get('Content-Length')) || 0;
      return r;
    });
  }

  // Fetches a file of the page, reporting progress; resolves to its bytes.
  function download(name, url) {
    return fetched(name, url).then(function (r) {
      return r.body && r.body.getReader ? count(name, r.body) : r.arrayBuffer();
    });
  }

  // The wasm is compiled while it downloads (on the browser's own threads); one copy of the
  // stream counts the bytes for the progress bar. Resolves to the compiled module.
  function compileWasm(url) {
    return fetched('wasm', url).then(function (r) {
      if (!r.body || !r.body.tee || !WebAssembly.compileStreaming) {
        return r.arrayBuffer().then(function (b) { parts.wasm[0] = parts.wasm[1] = b.byteLength; show(); return WebAssembly.compile(b); });
      }
      var two = r.body.tee();
      count('wasm', two[0]);
      return WebAssembly.compileStreaming(new Response(two[1], { headers: { 'Content-Type': 'application/wasm' } }));
    });
  }

  window.Module = {
    tavelonMark: mark,
    onRuntimeInitialized: function () { mark('runtime'); },
    canvas: document.getElementById('canvas'),
    print: function (t) { console.log(t); },
    printErr: function (t) { console.warn(t); },
    onGameStarted: function () {
      mark('frame');
      loading.style.display = 'none';
      window.tavelonStartedAt = performance.now();
    },
    onGameFailed: fail,
    onAbort: function (what) { fail(String(what)); },
    // The data file goes through Emscripten's own loader; its bytes are fetched here first.
    getPreloadedPackage: function (name) { return Module.tavelonData; }
  };

  // The game's script downloads meanwhile too (the preload in index.html) and runs once these are in.
  var wasm = compileWasm('tavelon.wasm');
  var data = download('data', 'tavelon.data');

  // Making the GL context can take long (the browser may start its GPU process for it); made now,
  // while the files download, the game finds it ready. The attributes are the ones the game asks
  // for (WebApp::Open), so it is the same context that the game then takes.
  // Sized first as the game sizes it (WebApp::FitCanvas): a context made at the wrong size
  // would be resized by the game, and that waits for the GPU process to be ready.
  try {
    var c = Module.canvas, r = c.getBoundingClientRect(), dpr = Math.max(0.5, window.devicePixelRatio || 1);
    c.width = Math.max(1, Math.round(r.width * dpr));
    c.height = Math.max(1, Math.round(r.height * dpr));
    c.getContext('webgl2', { alpha: false, depth: true, stencil: false, antialias: false,
      premultipliedAlpha: true, preserveDrawingBuffer: true, powerPreference: 'default',
      failIfMajorPerformanceCaveat: false });
  } catch (e) {
    // the game says what is wrong when it asks again
  }
  mark('context');

  Module.instantiateWasm = function (imports, receive) {
    wasm.then(function (m) {
      return WebAssembly.instantiate(m, imports).then(function (instance) { receive(instance, m); });
    }).catch(function (e) { fail('tavelon.wasm: ' + (e.message || e)); });
    return {};  // the exports come through `receive`
  };

  Promise.all([wasm, data]).then(function (files) {
    mark('downloaded');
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
