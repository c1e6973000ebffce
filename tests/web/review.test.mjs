// The review in the browser: Stockfish's WebAssembly build in a worker, fetched only when the
// review opens, judges a short game (fool's mate, played by touch) upright and turned, in English
// and Japanese, with Try again; a worker that cannot load says so in the browser's words and
// offers the game's own engine as the weaker stand-in, and the Stockfish levels go.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { opened, twoPlayerGame, until, typeMove, keptMoves, tapMove } from './phone.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const dist = process.env.TAVELON_WEB_DIST || path.join(root, 'build-web/dist');
const shots = process.env.TAVELON_WEB_SHOTS || path.join(root, 'build-web/shots');
const failures = (phone) => phone.logs.filter((l) => /page error|Aborted|RuntimeError/.test(l));
const says = async (phone, pattern) => (await phone.texts()).some((l) => pattern.test(l));

const move = tapMove;

// Fool's mate by touch, then "Review this game" on the result panel.
async function reviewFoolsMate(phone, again = false) {
  if (again) {
    await phone.load(phone.url);
    await phone.frames(20);
    await phone.startGame('Human');
  } else {
    await twoPlayerGame(phone);
  }
  for (const [from, to] of [['f2', 'f3'], ['e7', 'e5'], ['g2', 'g4'], ['d8', 'h4']]) await move(phone, from, to);
  await phone.frames(90);
  await phone.tapButton('Review Button');
  await phone.frames(60);
}

const engineAsked = (requests) => requests.filter((u) => /stockfish\.(js|wasm)$/.test(u));

// The review's end: each side's accuracy and the counts of the marks are written.
async function finished(phone, accuracy) {
  return until(phone, () => says(phone, accuracy), { gap: 20, tries: 300 });
}

test('a short game reviewed by Stockfish in a worker: marks, Try again, upright and turned', async (t) => {
  const phone = await opened(t, dist);
  const requests = [];
  phone.page.on('request', (r) => requests.push(r.url()));
  await twoPlayerGame(phone);
  assert.deepEqual(engineAsked(requests), [], 'the engine is not fetched before it is used');
  for (const [from, to] of [['f2', 'f3'], ['e7', 'e5'], ['g2', 'g4'], ['d8', 'h4']]) await move(phone, from, to);
  await phone.frames(90);
  await phone.tapButton('Review Button');
  await phone.frames(30);
  assert.ok(await finished(phone, /^Accuracy White \d+/), `the review ended: ${(await phone.texts()).join(' | ')}`);
  assert.equal(engineAsked(requests).length, 2, 'the engine\'s two files were fetched');
  const texts = await phone.texts();
  // 2. g4?? lets Black mate: marked in the list, counted.
  assert.ok(texts.includes('g4??'), texts.join(' | '));
  assert.ok(texts.some((l) => /\?\? [1-9]/.test(l)), texts.join(' | '));
  await phone.tapButton('Ply 3');
  await phone.frames(10);
  assert.ok(await says(phone, /checkmate with Qh4#/), (await phone.texts()).join(' | '));
  await phone.shot(path.join(shots, 'web_review_marked.png'));
  assert.ok((await phone.buttons()).some((b) => b.name === 'Try Again Button'), 'Try again is offered');
  await phone.tapButton('Try Again Button');
  await phone.frames(10);
  assert.ok(await says(phone, /Find a better move/));
  await phone.shot(path.join(shots, 'web_review_try.png'));
  // Turned on its side: the same review laid out wide.
  const wide = await phone.turn(844, 390);
  assert.ok(wide.width > wide.height, 'the canvas turned');
  await phone.frames(20);
  assert.ok(await says(phone, /^Accuracy White/));
  assert.ok((await phone.buttons()).some((b) => b.name === 'Ply 3'));
  await phone.shot(path.join(shots, 'web_review_wide.png'));
  assert.deepEqual(failures(phone), []);

  // Kept offline: the service worker holds the engine's files as the build made them, and with
  // the server gone a reloaded page reviews again.
  const sha = (f) => crypto.createHash('sha256').update(fs.readFileSync(path.join(dist, f))).digest('hex');
  const kept = await phone.page.evaluate(async () => {
    const out = {};
    for (const name of await caches.keys()) {
      const c = await caches.open(name);
      for (const f of ['stockfish.js', 'stockfish.wasm']) {
        const r = await c.match(f);
        if (!r) continue;
        const d = new Uint8Array(await crypto.subtle.digest('SHA-256', await r.arrayBuffer()));
        out[f] = Array.from(d, (x) => x.toString(16).padStart(2, '0')).join('');
      }
    }
    return out;
  });
  assert.deepEqual(kept, { 'stockfish.js': sha('stockfish.js'), 'stockfish.wasm': sha('stockfish.wasm') });
  const gone = fs.mkdtempSync(path.join(os.tmpdir(), 'tavelon-gone-'));
  t.after(() => fs.rmSync(gone, { recursive: true, force: true }));
  phone.env.server.root = gone;
  await phone.turn(390, 844);
  await reviewFoolsMate(phone, true);
  assert.ok(await finished(phone, /^Accuracy White \d+/), `reviewed offline: ${(await phone.texts()).join(' | ')}`);
});

test('in Japanese, turned wide from the start, the review ends with its marks', async (t) => {
  const phone = await opened(t, dist, { language: 'ja-JP' });
  await reviewFoolsMate(phone);
  await phone.turn(844, 390);
  assert.ok(await finished(phone, /^正確さ 白 \d+/), (await phone.texts()).join(' | '));
  assert.ok((await phone.texts()).includes('g4??'));
  await phone.tapButton('Ply 3');
  await phone.frames(10);
  assert.ok((await phone.buttons()).some((b) => b.name === 'Try Again Button'), 'Try again is offered');
  await phone.shot(path.join(shots, 'web_review_ja_wide.png'));
  assert.deepEqual(failures(phone), []);
});

test('without the worker the browser says there is no engine, offers the stand-in, and hides the Stockfish levels', async (t) => {
  // A server whose engine file was cut short on its way: it is refused before it runs.
  const cut = fs.mkdtempSync(path.join(os.tmpdir(), 'tavelon-dist-'));
  t.after(() => fs.rmSync(cut, { recursive: true, force: true }));
  fs.cpSync(dist, cut, { recursive: true });
  const wasm = fs.readFileSync(path.join(dist, 'stockfish.wasm'));
  fs.writeFileSync(path.join(cut, 'stockfish.wasm'), wasm.subarray(0, wasm.length >> 1));
  const phone = await opened(t, cut);
  await reviewFoolsMate(phone);
  assert.ok(await until(phone, () => says(phone, /no analysis engine in this browser/)), (await phone.texts()).join(' | '));
  assert.ok(!(await says(phone, /Install Stockfish/)), 'nothing to install in a browser');
  await phone.shot(path.join(shots, 'web_review_no_engine.png'));
  await phone.tapButton('Stand In Button');
  await phone.frames(60);
  assert.ok(await says(phone, /weaker stand-in/), 'the stand-in is named on the screen');
  assert.ok(await finished(phone, /^Accuracy White \d+/), (await phone.texts()).join(' | '));
  assert.ok((await phone.texts()).includes('g4??'), (await phone.texts()).join(' | '));
  await phone.shot(path.join(shots, 'web_review_stand_in.png'));
  // Back on the title, the setup panel offers no Stockfish level and says why.
  await phone.tapButton('Back Button');
  await phone.frames(60);
  await phone.tapButton('Title Button').catch(() => {});
  await phone.frames(60);
  await phone.tapButton('Game Button');
  await phone.frames(40);
  await phone.tapButton('Toggle CPU');
  await phone.frames(10);
  assert.ok(await says(phone, /could not be loaded here/), (await phone.texts()).join(' | '));
  assert.deepEqual(failures(phone), []);
});

test('a game against a Stockfish level: its answers come from the worker', async (t) => {
  const phone = await opened(t, dist);
  const requests = [];
  phone.page.on('request', (r) => requests.push(r.url()));
  await phone.load(phone.url + '?debug');
  await phone.frames(20);
  await phone.tapButton('Game Button');
  await phone.frames(40);
  await phone.tapButton('Toggle CPU');
  await phone.frames(10);
  await phone.tapButton('Dropdown CPU Level');
  await phone.frames(10);
  // Level 1, 1a to 1c, 2, 3, 4, then level 5: Stockfish at its weakest.
  await phone.tapButton('Item 7');
  await phone.frames(10);
  assert.ok(await says(phone, /^Level 5/), (await phone.texts()).join(' | '));
  await phone.tapButton('Game Start');
  await phone.frames(60);
  await phone.tapButton('Close Button').catch(() => {});  // the legend, before the first game
  await phone.frames(10);
  // Moves that stay legal whatever Black answers this early.
  const moves = ['Nf3', 'Nc3', 'Rg1'];
  for (let i = 0; i < moves.length; ++i) {
    await typeMove(phone, moves[i], 2 * i + 1);
    assert.ok(await until(phone, async () => (await keptMoves(phone)).length === 2 * i + 2, { gap: 15, tries: 200 }),
      `Stockfish answered move ${i + 1}`);
  }
  await phone.shot(path.join(shots, 'web_stockfish_level.png'));
  assert.equal(engineAsked(requests).length, 2, 'the worker\'s files were fetched for the level');
  assert.deepEqual(phone.logs.filter((l) => /Stockfish のレベルが指せません/.test(l)), [], 'no answer came from the fallback');
  assert.deepEqual(failures(phone), []);
});
