// The tactics puzzles in a phone browser: a new player's first puzzle solved by touch, the hint's
// two steps and a wrong move dragged on the next one, the rating moving each time, and all of it
// found again after a reload.   node --test tests/web/
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { diff, opened, until } from './phone.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const dist = process.env.TAVELON_WEB_DIST || path.join(root, 'build-web/dist');
const shots = process.env.TAVELON_WEB_SHOTS || path.join(root, 'build-web/shots');

const failures = (phone) => phone.logs.filter((l) => /page error|Aborted|RuntimeError/.test(l));

// "solved,failed,streak,best" and the rating as the store keeps them.
const counts = (phone) => phone.stored('Tavelon.Puzzle.Counts');
const rating = async (phone) => Number((await phone.stored('Tavelon.Puzzle.Rating')).split(',')[0]);
// The rating line on screen ("Rating 975 · Streak 1"), "" while none is shown.
const ratingLine = async (phone) => (await phone.texts()).find((t) => /^Rating \d+/.test(t)) || '';

// The middle of a square's button on the canvas, wherever the board stands.
async function squareCentre(phone, name) {
  const found = (await phone.buttons()).filter((b) => b.name === 'Square ' + name).pop();
  if (!found) throw new Error(`no square ${name} on screen`);
  const [l, b, r, t] = found.box;
  return [(l + r) / 2, (b + t) / 2];
}

async function tapMove(phone, from, to) {
  await phone.tapButton('Square ' + from);
  await phone.tapButton('Square ' + to);
}

// A finger that takes the piece and slides it over to the other square.
async function dragMove(phone, from, to) {
  const [x0, y0] = await squareCentre(phone, from), [x1, y1] = await squareCentre(phone, to);
  const p = phone.cssPoint(x0, y0);
  await phone.page.touchscreen.touchStart(p.x, p.y);
  await phone.frames(3);
  for (let i = 1; i <= 6; ++i) {
    const q = phone.cssPoint(x0 + ((x1 - x0) * i) / 6, y0 + ((y1 - y0) * i) / 6);
    await phone.page.touchscreen.touchMove(q.x, q.y);
    await phone.frames(2);
  }
  await phone.page.touchscreen.touchEnd();
  await phone.frames(3);
}

test('puzzles in a phone browser: solved, hinted, failed, and kept across a reload', async (t) => {
  const phone = await opened(t, dist);
  await phone.load(phone.url);
  await phone.frames(20);
  await phone.tapButton('Puzzles Button');
  assert.ok(await until(phone, async () => (await ratingLine(phone)) === 'Rating 800 · Streak 0'), 'a new player starts at 800');
  await phone.settled();
  await phone.shot(path.join(shots, 'web_puzzles_start.png'));

  // The first puzzle of a new player: Black wins the bishop, Rxd6 Rxe8+ Kxe8.
  await tapMove(phone, 'd8', 'd6');
  await phone.frames(60);  // the defender's answer
  await tapMove(phone, 'f8', 'e8');
  assert.ok(await until(phone, async () => (await counts(phone)) === '1,0,1,1'), 'solved, a streak of one');
  const solved = await rating(phone);
  assert.ok(solved > 800, `the rating went up (${solved})`);
  assert.equal(await ratingLine(phone), `Rating ${Math.round(solved)} · Streak 1`);
  assert.ok((await phone.texts()).includes('Solved!'));
  await phone.shot(path.join(shots, 'web_puzzles_solved.png'));

  // The next one: the hint marks the piece, then its square.
  await phone.tapButton('Next Button');
  const before = await phone.settled();
  await phone.tapButton('Hint Button');
  const piece = await phone.settled();
  assert.ok(diff(piece, before, 0, 0.1, 1, 0.75) > 0.1, 'the piece to move is marked');
  await phone.tapButton('Hint Button');
  const square = await phone.settled();
  assert.ok(diff(square, piece, 0, 0.1, 1, 0.75) > 0.1, 'then its square');
  await phone.shot(path.join(shots, 'web_puzzles_hint.png'));

  // A wrong move, dragged: a pawn step instead of the queen's check. It is answered and failed.
  await dragMove(phone, 'h2', 'h3');
  assert.ok(await until(phone, async () => (await counts(phone)) === '1,1,0,1'), 'failed, the streak gone');
  const failed = await rating(phone);
  assert.ok(failed < solved, `the rating went down (${failed} after ${solved})`);
  assert.equal(await ratingLine(phone), `Rating ${Math.round(failed)} · Streak 0`);
  assert.ok((await phone.texts()).some((s) => s.startsWith('Not this one')), 'the wrong move is told');
  await phone.shot(path.join(shots, 'web_puzzles_failed.png'));

  // A reload finds the rating and the counts.
  await phone.reload();
  await phone.frames(20);
  await phone.tapButton('Puzzles Button');
  assert.ok(await until(phone, async () => (await ratingLine(phone)) === `Rating ${Math.round(failed)} · Streak 0`),
            `the rating is kept (${await ratingLine(phone)})`);
  assert.equal(await counts(phone), '1,1,0,1');
  assert.deepEqual(failures(phone), []);
});
