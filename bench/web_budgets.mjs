// The browser build's budgets, measured in headless Chromium as a phone (390 x 844, pixel ratio 3):
//   download: wasm + script + data, gzip-compressed (what a server sends), budget 6 MB
//   title: page load to the title's first frame, budget 2 s
//   frame: a 2D game frame while the computer thinks (the frame loop and drawing), budget 16 ms
// Prints the figures; asserts nothing.   node bench/web_budgets.mjs [build-web/dist]
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const { startBrowser, Phone } = await import(path.join(here, '../tests/web/phone.mjs'));
const dist = path.resolve(process.argv[2] || path.join(here, '../build-web/dist'));

let raw = 0, gz = 0;
for (const f of ['tavelon.wasm', 'tavelon.js', 'tavelon.data', 'loader.js', 'index.html']) {
  const bytes = fs.readFileSync(path.join(dist, f));
  raw += bytes.length;
  gz += zlib.gzipSync(bytes, { level: 9 }).length;
}
console.log(`download: ${(gz / 1e6).toFixed(2)} MB gzip (${(raw / 1e6).toFixed(2)} MB raw), budget 6 MB`);

const env = await startBrowser(dist);
try {
  const phone = await Phone.open(env);
  const titles = [];
  for (let i = 0; i < 3; ++i) {
    titles.push(await phone.load(env.url));
    // Where the time went, in ms since the page was asked for.
    const marks = await phone.page.evaluate(() => window.tavelonMarks);
    console.log(`  start ${i + 1}: ${Object.entries(marks).sort((a, b) => a[1] - b[1]).map(([k, v]) => `${k} ${v}`).join(', ')}`);
  }
  console.log(`title: ${titles.map((t) => t + ' ms').join(', ')} (first load, then from the cache), budget 2000 ms`);
  // A game against the computer at level 1; e2e4, then the frames while it thinks.
  const sq = (f, r) => [360 + (f - 3.5) * 80.22, 640 + (r - 3.5) * 80.22];
  await phone.startGame('CPU');
  await phone.tapButton('Close Button');  // the legend before the first game
  await phone.frames(10);
  await phone.page.evaluate(() => Module.ccall('tavelon_web_frame_times', 'string', [], []));
  await phone.tap(...sq(4, 1));
  await phone.frames(4);
  await phone.tap(...sq(4, 3));
  await phone.frames(240);
  const [n, avg, p95, max] = (await phone.page.evaluate(() => Module.ccall('tavelon_web_frame_times', 'string', [], [])))
    .split(' ').map(Number);
  console.log(`frame while the computer thinks: ${n} frames, avg ${avg.toFixed(2)} ms, p95 ${p95.toFixed(2)} ms, max ${max.toFixed(2)} ms, budget 16 ms`);
} finally {
  await env.close();
}
