// The harness proves itself on a page of its own: touches reach a WebGL2 canvas and show in the
// screenshot's pixels, a beep reaches the audio output, local storage outlives a reload and a
// browser restart on the same profile.
import { fileURLToPath } from 'node:url';
import { Browser } from './browser.mjs';
import { Phone, sleep } from './phone.mjs';
import { around, changedPixels } from './pixels.mjs';
import { serve } from './serve.mjs';
import { check } from './steps.mjs';

const FINGERS = [[100, 200], [440, 200], [100, 760], [440, 760]];
const SQUARE = 40; // the side of the square the page lights under a finger
const lit = (rest, shot, at) => changedPixels(rest, shot, around(at, SQUARE - 4));

export async function harnessSteps(steps, profileDir) {
  const server = await serve(fileURLToPath(new URL('./fixture/', import.meta.url)));
  let browser = await Browser.launch(profileDir);
  try {
    const phone = await Phone.open(browser, server.url);
    await sleep(300);
    const rest = await phone.screenshot();
    steps.save('harness-rest.png', rest);

    await steps.run('harness: a WebGL2 canvas on a 540x960 touch screen', async () => {
      const page = await phone.eval(`({ w: innerWidth, h: innerHeight, touch: navigator.maxTouchPoints,
        gl: !!document.createElement('canvas').getContext('webgl2') })`);
      check(page.w === 540 && page.h === 960, `viewport ${page.w}x${page.h}`);
      check(page.touch === 4, `${page.touch} touch points`);
      check(page.gl, 'no WebGL2 context');
      const heard = await phone.heard();
      check(heard === 0, `${heard} loud samples heard before any touch`);
      check(rest.width === 540 && rest.height === 960, `screenshot ${rest.width}x${rest.height}`);
    });

    await steps.run('harness: one finger lights the canvas under it, nowhere else', async () => {
      await phone.down([FINGERS[0]]);
      await sleep(200);
      const shot = await phone.screenshot();
      steps.save('harness-one.png', shot);
      await phone.up();
      const under = lit(rest, shot, FINGERS[0]);
      const elsewhere = FINGERS.slice(1).map((at) => lit(rest, shot, at));
      check(under > 1000, `${under} pixels changed under the finger`);
      check(elsewhere.every((n) => n === 0), `pixels changed away from the finger: ${elsewhere}`);
    });

    await steps.run('harness: four fingers at once, then all lifted', async () => {
      await phone.down(FINGERS);
      await sleep(200);
      const shot = await phone.screenshot();
      steps.save('harness-four.png', shot);
      await phone.up();
      await sleep(200);
      const after = await phone.screenshot();
      const under = FINGERS.map((at) => lit(rest, shot, at));
      check(under.every((n) => n > 1000), `pixels changed under each finger: ${under}`);
      const left = changedPixels(rest, after, { x: 0, y: 0, w: 540, h: 960 });
      check(left === 0, `${left} pixels still changed after the fingers were lifted`);
    });

    await steps.run('harness: the beep reaches the audio output', async () => {
      const heard = await phone.until('webTestProbe.heard > 0 && webTestProbe.heard', 3000, 'heard');
      check(heard > 1000, `only ${heard} loud samples`);
    });

    await steps.run('harness: local storage outlives a reload and a browser restart', async () => {
      // One touchstart for the lone finger, one for each of the four.
      const stored = await phone.eval('localStorage.getItem("touches")');
      check(stored === '5', `stored ${stored} touches, expected 5`);
      await phone.reload();
      const reloaded = await phone.eval('localStorage.getItem("touches")');
      check(reloaded === stored, `after a reload: ${reloaded}`);
      await browser.close();
      browser = await Browser.launch(profileDir);
      const again = await Phone.open(browser, server.url);
      const restarted = await again.eval('localStorage.getItem("touches")');
      check(restarted === stored, `after a restart: ${restarted}`);
    });
  } finally {
    await browser.close();
    await server.close();
  }
}
