// The review of a 40-move game (bench/review_game40.pgn) in headless Chromium as a phone (390 x 844,
// pixel ratio 3), judged by Stockfish's WebAssembly build in its worker: the time from "Review
// this game" to the end of the analysis (target 60 s), and the frame times meanwhile (budget
// 16.7 ms). The engine's files come from the local server; their fetch is part of the time.
// Prints the figures; asserts nothing.   node bench/web_review.mjs [build-web/dist]
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const { startBrowser, Phone, until } = await import(path.join(here, '../tests/web/phone.mjs'));
const dist = path.resolve(process.argv[2] || path.join(here, '../build-web/dist'));
const pgn = fs.readFileSync(path.join(here, 'review_game40.pgn'), 'utf8');

const env = await startBrowser(dist);
try {
  const phone = await Phone.open(env);
  await phone.load(env.url);
  await phone.frames(20);
  // The game comes in as a dropped file, into the saved games, and is reviewed from its dialog.
  await phone.page.evaluate((text) => {
    const data = new DataTransfer();
    data.items.add(new File([text], 'game40.pgn', { type: 'application/x-chess-pgn' }));
    const canvas = document.getElementById('canvas');
    canvas.dispatchEvent(new DragEvent('dragover', { dataTransfer: data, bubbles: true, cancelable: true }));
    canvas.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  }, pgn);
  await until(phone, async () => (await phone.texts()).some((l) => /Imported 1 game/.test(l)));
  await phone.frames(30);
  while ((await phone.buttons()).some((b) => b.name === 'Ok Button')) {
    await phone.tapButton('Ok Button');
    await phone.frames(30);
  }
  await phone.tapButton('Edit Button');
  await phone.frames(20);
  await phone.page.evaluate(() => Module.ccall('tavelon_web_frame_times', 'string', [], []));
  await phone.tapButton('Review Button');
  const t0 = Date.now();
  const done = await until(phone, async () => (await phone.texts()).some((l) => /^Accuracy White \d+/.test(l)),
    { gap: 10, tries: 3000 });
  const ms = Date.now() - t0;
  const [count, mean, p95, worst] = (await phone.page.evaluate(() => Module.ccall('tavelon_web_frame_times', 'string', [], [])))
    .split(' ').map(Number);
  const marks = (await phone.texts()).find((l) => /^Accuracy/.test(l)) || '(not finished)';
  console.log(`review of 40 moves: ${done ? (ms / 1000).toFixed(1) + ' s' : 'did not finish in ' + (ms / 1000).toFixed(0) + ' s'}, target 60 s`);
  console.log(`  ${marks}`);
  console.log(`frames meanwhile: ${count}, mean ${mean.toFixed(2)} ms, p95 ${p95.toFixed(2)} ms, slowest ${worst.toFixed(2)} ms, budget 16.7 ms`);
} finally {
  await env.close();
}
