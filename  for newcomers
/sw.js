// Keeps the game's files so that it starts without a network after the first visit. One cache
// per build (the name carries a hash of the build's files). A new build is fetched whole, past
// the browser's HTTP cache (a server that sends only Last-Modified would let it hand back the
// old files), checked, and cached only complete; the old cache goes once the new one is ready.
const CACHE = 'tavelon-543e42a7b3b2382a';
const FILES = ['./', 'index.html', 'loader.js', 'tavelon.js', 'tavelon.wasm', 'tavelon.data',
               'manifest.webmanifest', 'icon-180.png', 'icon-192.png', 'icon-512.png'];
// The build's sizes and SHA-256 of the large files: a cut-short one is never kept.
const CHECKED = {
  'tavelon.wasm': [1838370, '55ff3387b425ba7ad51b93a4e7c5af8dd9a48c2701864921a1520f6d1b0d41d1'],
  'tavelon.data': [45644, 'f0e7bf5cae9a2521bcf3a9f3ea378a237fb4bda2037ab50bf77e253a37879236'],
};
// Put last: a cache without it was left half-filled and is not used.
const COMPLETE = 'tavelon-cache-complete';

async function check(name, response) {
  const want = CHECKED[name];
  if (!want) return;
  const bytes = await response.clone().arrayBuffer();
  let ok = bytes.byteLength === want[0];
  if (ok && self.crypto && crypto.subtle) {
    const d = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
    ok = Array.from(d, (x) => x.toString(16).padStart(2, '0')).join('') === want[1];
  }
  if (!ok) throw new Error(name + ' is damaged or incomplete');
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    try {
      await caches.delete(CACHE);  // what an interrupted install left
      const got = await Promise.all(FILES.map(async (name) => {
        const r = await fetch(new Request(name, { cache: 'reload' }));
        if (!r.ok) throw new Error(name + ': HTTP ' + r.status);
        await check(name, r);
        return [name, r];
      }));
      const c = await caches.open(CACHE);
      for (const [name, r] of got) await c.put(name, r);
      await c.put(COMPLETE, new Response(CACHE));
    } catch (e) {
      // This build is not installed; the one before keeps serving.
      await caches.delete(CACHE);
      throw e;
    }
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('tavelon-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// The game's own files come from the cache once it is complete; anything else (the game server)
// goes to the network untouched.
self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== self.location.origin) return;
  event.respondWith((async () => {
    if (await caches.match(COMPLETE, { cacheName: CACHE })) {
      const hit = await caches.match(event.request, { cacheName: CACHE, ignoreSearch: true });
      if (hit) return hit;
    }
    return fetch(event.request);
  })());
});
