// Every screen on the phones and the tablet, upright, in both languages: the game's pixels cover
// the page (no bands), and the game's own layout check finds nothing (controls a fingertip, texts
// 12 px, nothing off the canvas or overlapping).   node --test tests/web/
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { opened } from './phone.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const dist = process.env.TAVELON_WEB_DIST || path.join(root, 'build-web/dist');
const shots = process.env.TAVELON_WEB_SHOTS || path.join(root, 'build-web/shots');

const devices = [
  { name: 'phone 390x844', viewport: { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true } },
  { name: 'phone 412x915', viewport: { width: 412, height: 915, deviceScaleFactor: 2, isMobile: true, hasTouch: true } },
  { name: 'tablet 768x1024', viewport: { width: 768, height: 1024, deviceScaleFactor: 1, isMobile: true, hasTouch: true } },
];

for (const device of devices) {
  for (const language of ['en-US', 'ja-JP']) {
    test(`every screen fills a ${device.name} and passes the layout check (${language})`, async (t) => {
      const phone = await opened(t, dist, { viewport: device.viewport, language });
      await phone.load(phone.url);
      await phone.frames(30);
      const tag = `${device.viewport.width}x${device.viewport.height}_${language}`;
      const look = async (what) => {
        await phone.settled();
        await phone.shot(path.join(shots, `web_screen_${what}_${tag}.png`));
        const covered = await phone.coverage();
        assert.ok(covered >= 0.97, `${what}: the game covers ${(covered * 100).toFixed(1)} % of the page`);
        assert.deepEqual(await phone.layoutFaults(), [], `${what}: layout faults`);
      };
      await look('title');
      for (const [button, what] of [['Kifu Button', 'saved'], ['Puzzles Button', 'puzzles'], ['Help Button', 'help']]) {
        if (!(await phone.buttons()).some((b) => b.name === button)) continue;
        await phone.tapButton(button);
        await phone.frames(60);
        await look(what);
        await phone.tapButton('Back Button');
        await phone.frames(60);
      }
      await phone.startGame('Human');
      await look('legend');
      await phone.tapButton('Close Button');
      await phone.frames(10);
      await look('game');
    });
  }
}
