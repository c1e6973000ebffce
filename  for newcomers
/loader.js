// Loads the game: the wasm and its data file with a progress bar, checked against the sizes
// and hashes the build wrote here, then starts it once this tab holds the store (one tab at a
// time). Registers the service worker so that the page starts offline after the first visit.
(function () {
  'use strict';
  var loading = document.getElementById('loading');
  var fill = document.getElementById('fill');
  var label = document.getElementById('label');
  var ja = (navigator.language || '').indexOf('ja') === 0;
  // What the build made: a file that differs was cut short or damaged on its way.
  var EXPECTED = {
    wasm: { size: 1838370, sha256: '55ff3387b425ba7ad51b93a4e7c5af8dd9a48c2701864921a1520f6d1b0d41d1' },
    data: { size: 45644, sha256: 'f0e7bf5cae9a2521bcf3a9f3ea378a237fb4bda2037ab50bf77e253a37879236' }
  };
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
    label.textContent = (ja ? '読み込めませんでした: ' : 'The game could not be loaded: ') + why;
  }

  // The loading box as a message with one button.
  function ask(text, button, onClick) {
    loading.style.display = '';
    loading.classList.add('failed');
    label.textContent = text;
    var b = document.getElementById('ask');
    if (!b) {
      b = document.createElement('button');
      b.id = 'ask';
      loading.appendChild(b);
    }
    b.textContent = button;
    b.onclick = function () { b.disabled = true; onClick(); };
    b.disabled = false;
  }

  function Damaged(what) { this.message = what; }

  function damaged(what) {
    console.warn('damaged: ' + what);
    ask(ja ? 'ゲームのファイルが壊れているか、不完全です: 再読み込みしてください' : "The game's files are damaged or incomplete: reload",
        ja ? '再読み込み' : 'Reload', function () {
          // Fetched past every cache first, so that the reload gets whole files.
          Promise.all(['tavelon.wasm', 'tavelon.data', 'tavelon.js', 'loader.js'].map(function (f) {
            return fetch(f, { cache: 'reload' }).then(function (r) { return r.arrayBuffer(); }).catch(function () {});
          })).then(function () { location.reload(); });
        });
  }

  function hex(buf) {
    return Array.prototype.map.call(new Uint8Array(buf), function (x) { return (x + 256).toString(16).substring(1); }).join('');
  }

  // Resolves to the bytes when they are the build's; rejects with Damaged otherwise. The hash
  // needs a secure page (https, or this machine); elsewhere the size alone is checked.
  function verify(name, bytes) {
    var want = EXPECTED[name];
    if (bytes.byteLength !== want.size) {
      return Promise.reject(new Damaged('tavelon.' + name + ' has ' + bytes.byteLength + ' bytes, not ' + want.size));
    }
    if (!window.crypto || !crypto.subtle) return Promise.resolve(bytes);
    return crypto.subtle.digest('SHA-256', bytes).then(function (d) {
      if (hex(d) !== want.sha256) throw new Damaged('tavelon.' + name + ' is not the one this page was built with');
      return bytes;
    });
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
  // stream counts the bytes for the progress bar and is checked. Resolves to the compiled module
  // and the check.
  function compileWasm(url) {
    var got = fetched('wasm', url).then(function (r) {
      if (!r.body || !r.body.tee || !WebAssembly.compileStreaming) {
        var bytes = r.arrayBuffer().then(function (b) { parts.wasm[0] = parts.wasm[1] = b.byteLength; show(); return b; });
        var checked = bytes.then(function (b) { return verify('wasm', b); });
        return { checked: checked, module: checked.then(function (b) { return WebAssembly.compile(b); }) };
      }
      var two = r.body.tee();
      return {
        checked: count('wasm', two[0]).then(function (b) { return verify('wasm', b); }),
        module: WebAssembly.compileStreaming(new Response(two[1], { headers: { 'Content-Type': 'application/wasm' } }))
      };
    });
    var checked = got.then(function (g) { return g.checked; });
    // A cut-short file does not compile either: the check says what is wrong, not the compiler.
    var module = got.then(function (g) {
      return g.module.catch(function (e) { return checked.then(function () { throw e; }); });
    });
    return { checked: checked, module: module };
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
      if (handOverAsked) handOver();
    },
    // The game has let go of the store for another tab.
    onHandedOver: function () {
      if (release) release();
      release = null;
      if (Module.tavelonAudio && Module.tavelonAudio.ctx) Module.tavelonAudio.ctx.suspend();
      ask(ja ? 'ゲームは別のタブで続いています。' : 'The game goes on in another tab.',
          ja ? 'ここで続ける' : 'Continue here', function () {
            try { sessionStorage.setItem('tavelon.takeOver', '1'); } catch (e) {}
            location.reload();
          });
    },
    onGameFailed: fail,
    onAbort: function (what) { fail(String(what)); },
    // The data file goes through Emscripten's own loader; its bytes are fetched here first.
    getPreloadedPackage: function (name) { return Module.tavelonData; }
  };

  // The game's script downloads meanwhile too (the preload in index.html) and runs once these are
  // in and this tab holds the store.
  var wasm = compileWasm('tavelon.wasm');
  var data = download('data', 'tavelon.data').then(function (b) { return verify('data', b); });
  wasm.module.catch(function () {});  // told below, with the check's finding first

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
    wasm.module.then(function (m) {
      return WebAssembly.instantiate(m, imports).then(function (instance) { receive(instance, m); });
    }).catch(function (e) { fail('tavelon.wasm: ' + (e.message || e)); });
    return {};  // the exports come through `receive`
  };

  // One tab owns the store (its settings and saved games): another one that opens says so and
  // may take it over, the owner then saving what it has and letting go. Without Web Locks (an
  // old browser) every tab goes on as before.
  var release = null, handOverAsked = false;
  var channel = 'BroadcastChannel' in window ? new BroadcastChannel('tavelon') : null;
  function handOver() {
    handOverAsked = true;
    if (window.tavelonStartedAt === undefined) return;  // once the game runs
    Module.ccall('tavelon_web_hand_over', null, [], []);
  }
  function withStore(start) {
    var started = false;
    var go = function () { if (!started) { started = true; start(); } };
    var hold = function (lock) {
      if (channel) channel.onmessage = function (e) { if (e.data === 'take-over' && release) handOver(); };
      return new Promise(function (letGo) { release = letGo; go(); });
    };
    var takeOver = function () {
      if (channel) channel.postMessage('take-over');
      return navigator.locks.request('tavelon-store', hold);
    };
    if (!navigator.locks || !navigator.locks.request) return go();
    var asked = false;
    try { asked = sessionStorage.getItem('tavelon.takeOver') === '1'; sessionStorage.removeItem('tavelon.takeOver'); } catch (e) {}
    var first = asked ? takeOver() : navigator.locks.request('tavelon-store', { ifAvailable: true }, function (lock) {
      if (lock) return hold(lock);
      ask(ja ? 'Tavelon Chessは別のタブで開いています。' : 'Tavelon Chess is open in another tab.',
          ja ? 'ここで続ける' : 'Continue here', function () {
            label.textContent = ja ? 'もう一方のタブが保存しています…' : 'The other tab is saving…';
            takeOver();
          });
    });
    Promise.resolve(first).catch(function (e) { console.warn('store lock: ' + e); go(); });
  }

  Promise.all([wasm.checked, data]).then(function (files) {
    return wasm.module.then(function () {
      mark('downloaded');
      Module.tavelonData = files[1];
      withStore(function () {
        loading.classList.remove('failed');
        label.textContent = 'Tavelon Chess';
        var b = document.getElementById('ask');
        if (b) b.remove();
        var s = document.createElement('script');
        s.src = 'tavelon.js';
        s.onerror = function () { fail('tavelon.js'); };
        document.body.appendChild(s);
      });
    });
  }).catch(function (e) {
    if (e instanceof Damaged) damaged(e.message); else fail(e.message || String(e));
  });

  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('sw.js').catch(function (e) { console.warn('service worker: ' + e); });
    });
  }
})();
