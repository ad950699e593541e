// The web game on a phone in headless Chromium: through the first-run prompts to a toy, which
// dents under one finger and under four and springs back, with the press sound heard; the toy it
// unlocked stays unlocked in the gallery after a reload and after the browser is restarted on the
// same profile. The page tells whether a named object is shown and where a tap on it lands
// (window.squish.shown and .find, see docs/web.md); everything the steps check is read from the screenshots' pixels.
import { Browser } from './browser.mjs';
import { Phone, sleep } from './phone.mjs';
import { around, changedPixels } from './pixels.mjs';
import { serve } from './serve.mjs';
import { check } from './steps.mjs';

const LOAD_MS = 120000; // wasm compiled and assets loaded on a software renderer
const RETAP_MS = 20000; // a gallery tap that has not shown the gallery by then is tapped again
const SCREEN_MS = 60000; // a screen change, an interstitial's load and countdown included, on slow frames

const FINGER_SIDE = 60; // the square around a finger, a tenth of whose pixels a dent must change
const PLAY_AREA = { x: 0, y: 130, w: 540, h: 620 }; // between the top buttons and the light button

// The rectangle of the toy on the game screen: the pixels of the play area that stand out from
// the background, a vertical gradient (so each row's background is its pixel at the left edge).
function toyBounds(shot) {
  let x0 = shot.width, y0 = shot.height, x1 = -1, y1 = -1;
  for (let y = PLAY_AREA.y; y < PLAY_AREA.y + PLAY_AREA.h; y++) {
    const edge = (y * shot.width + 2) * 4;
    for (let x = PLAY_AREA.x; x < PLAY_AREA.x + PLAY_AREA.w; x++) {
      const i = (y * shot.width + x) * 4;
      let off = 0;
      for (let c = 0; c < 3; c++) off = Math.max(off, Math.abs(shot.data[i + c] - shot.data[edge + c]));
      if (off > 40) {
        x0 = Math.min(x0, x); x1 = Math.max(x1, x);
        y0 = Math.min(y0, y); y1 = Math.max(y1, y);
      }
    }
  }
  return x1 < 0 ? null : { x: x0, y: y0, w: x1 - x0 + 1, h: y1 - y0 + 1 };
}
// The icons of the gallery's six tiles (three columns, two rows) on a 540x960 screen.
const TILES = [172, 375].flatMap((y) => [37, 207, 377].map((x) => ({ x: x + 10, y: y + 10, w: 105, h: 105 })));

class Game {
  constructor(phone) {
    this.phone = phone;
  }

  // [x, y] in CSS pixels where the first shown object named NAME (or with a component of that
  // type) is, or null.
  find(name) {
    return this.phone.eval(`window.squish ? window.squish.find(${JSON.stringify(name)}) : null`).catch(() => null);
  }

  shown(name) {
    return this.phone.eval(`!!window.squish && window.squish.shown(${JSON.stringify(name)})`).catch(() => false);
  }

  frames() {
    return this.phone.eval('window.squish && window.squish.ready ? window.squish.state().frames : 0');
  }

  // Waits until the game has run N more frames, and MS have passed on the game's clock (each
  // frame's step is at most 0.1 s, so slow frames run its clock slower than the wall's).
  async framesPass(n, ms = 0) {
    const end = (await this.frames()) + Math.max(n, Math.ceil(ms / 100));
    await sleep(ms);
    await this.phone.until(`window.squish.state().frames >= ${end}`, SCREEN_MS, `${n} frames on`);
  }

  // A finger down at AT and lifted again, each seen by the game in a frame of its own, however
  // slowly the frames come (a lift and a new touch of the same finger in one frame would read
  // as no tap).
  async tapAt(at) {
    await this.framesPass(1);
    await this.phone.down([at]);
    await this.framesPass(2);
    await this.phone.up();
    await this.framesPass(2);
  }

  async tap(name) {
    const at = await this.find(name);
    check(at, `${name} is not shown to tap`);
    await this.tapAt(at);
  }

  // Waits until NAME is shown (and every one of HIDDEN is not), closing any interstitial ad in
  // the way.
  async until(name, { hidden = [], timeoutMs = SCREEN_MS } = {}) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      let clear = await this.shown(name);
      for (const other of hidden) if (clear && (await this.shown(other))) clear = false;
      if (clear) return;
      const close = name !== 'closeBtn' && (await this.find('closeBtn'));
      if (close) await this.tapAt(close);
      if (Date.now() > end) throw new Error(`still no ${name}${hidden.length ? ` without ${hidden}` : ''} after ${timeoutMs / 1000} s`);
      await sleep(close ? 500 : 100);
    }
  }

  // The new-toy screen once its box has opened on a toy and the toy's preview is ready for a tap.
  async untilRevealed() {
    await this.until('NewItemView');
    await this.until('PreviewToyView', { hidden: ['LoadingView'] });
  }

  // From the home screen, the new-toy screen or the game screen to the gallery.
  async toGallery() {
    if (await this.shown('HomeView')) await this.tap('playBtn');
    if (!(await this.shown('GameView'))) await this.untilRevealed();
    await this.tap('galleryBtn');
    // Now and then (about one run in four here) this tap leaves the game screen as it is; that
    // fault is not found yet. It is reported, and the button tapped once more, so the steps
    // after it still say what they check.
    try {
      await this.until('GalleryView', { timeoutMs: RETAP_MS });
    } catch (error) {
      if (!(await this.find('galleryBtn'))) throw error;
      console.log(`note a tap on the gallery button did nothing for ${RETAP_MS / 1000} s; tapping again`);
      await this.tap('galleryBtn');
      await this.until('GalleryView');
    }
    await this.framesPass(2, 1000);
    return this.phone.screenshot();
  }
}

// Which gallery tile turned from locked to unlocked between two gallery screenshots, or -1.
function unlockedTile(before, after) {
  const changed = TILES.map((tile) => changedPixels(before, after, tile));
  const most = Math.max(...changed);
  return most > TILES[0].w * TILES[0].h * 0.2 ? changed.indexOf(most) : -1;
}

// Whether tile TILE of SHOT looks like it does in UNLOCKED rather than in LOCKED.
function showsUnlocked(shot, tile, locked, unlocked) {
  const toLit = changedPixels(shot, unlocked, TILES[tile]);
  const toLocked = changedPixels(shot, locked, TILES[tile]);
  check(toLit * 4 < toLocked, `tile ${tile} is ${toLit} pixels off the unlocked picture, ${toLocked} off the locked one`);
}

export async function gameSteps(steps, gameDir, profileDir) {
  const server = await serve(gameDir);
  let browser = await Browser.launch(profileDir);
  let phone = null, game = null, locked = null, unlocked = null, tile = -1;
  let one = null, four = null; // where the fingers press, placed on the toy once it is seen
  try {
    phone = await Phone.open(browser, server.url);
    game = new Game(phone);
    // What the screen showed when a step failed.
    steps.onFail = async (step) => {
      steps.save(`game-failed-step-${step}.png`, await phone.screenshot());
      for (const line of phone.console.slice(-8)) console.log(`  page: ${line}`);
    };

    const home = await steps.run('game: the first run goes through the prompts to the home screen', async () => {
      await game.until('personalBtn', { hidden: ['SceneLoader'], timeoutMs: LOAD_MS });
      steps.save('game-consent.png', await phone.screenshot());
      await game.tap('personalBtn');
      await game.until('acceptBtn', { hidden: ['GdprView'] });
      await game.tap('Box');
      await sleep(300);
      await game.tap('acceptBtn');
      await game.until('HomeView', { hidden: ['PrivacyPolicyView'] });
      steps.save('game-home.png', await phone.screenshot());
    });

    const played = home && await steps.run('game: Play, the gift box, a tap on the new toy plays it', async () => {
      locked = await game.toGallery();
      steps.save('game-gallery-start.png', locked);
      await game.tap('backBtn');
      await game.untilRevealed();
      steps.save('game-preview.png', await phone.screenshot());
      await game.tap('RaycastEventHandler');
      await game.until('GameView');
      await game.until('DecalDrawer');
      await game.framesPass(2, 1500);
    });

    if (played) {
      const rest = await phone.screenshot();
      steps.save('game-rest.png', rest);
      // One finger in the middle of the toy, four around it, a fifth of its size from the middle.
      const toy = toyBounds(rest) ?? { x: 170, y: 300, w: 200, h: 300 };
      const [cx, cy, dx, dy] = [toy.x + toy.w / 2, toy.y + toy.h / 2, toy.w / 5, toy.h / 5];
      one = [cx, cy];
      four = [[cx - dx, cy - dy], [cx + dx, cy - dy], [cx - dx, cy + dy], [cx + dx, cy + dy]];
      let pressed = null;
      const dented = await steps.run('game: one finger dents the toy under it', async () => {
        await phone.down([one]);
        await game.framesPass(2, 500);
        pressed = await phone.screenshot();
        steps.save('game-one-finger.png', pressed);
        const under = changedPixels(rest, pressed, around(one, FINGER_SIDE));
        check(under > FINGER_SIDE * FINGER_SIDE * 0.1, `${under} pixels changed under the finger`);
      });
      await phone.up();
      await steps.run('game: the toy springs back after the finger is lifted', async () => {
        check(dented, 'no dent to spring back from');
        await game.framesPass(2, 2000);
        const after = await phone.screenshot();
        steps.save('game-sprung-back.png', after);
        const dent = changedPixels(rest, pressed, toy);
        const left = changedPixels(rest, after, toy);
        check(left * 10 < dent, `${left} pixels of the toy still changed, ${dent} when pressed`);
      });
      await steps.run('game: four fingers at once dent the toy in four places', async () => {
        // The first finger alone first: what the other three add is theirs.
        await phone.down([four[0]]);
        await game.framesPass(2, 500);
        const lone = await phone.screenshot();
        steps.save('game-first-of-four.png', lone);
        await phone.up();
        await game.framesPass(2, 2000);
        await phone.down(four);
        await game.framesPass(2, 500);
        const shot = await phone.screenshot();
        steps.save('game-four-fingers.png', shot);
        await phone.up();
        const under = four.map((at) => changedPixels(rest, shot, around(at, FINGER_SIDE)));
        const added = four.slice(1).map((at) => changedPixels(lone, shot, around(at, FINGER_SIDE)));
        check(under.every((n) => n > FINGER_SIDE * FINGER_SIDE * 0.1), `pixels changed under the fingers: ${under}`);
        check(added.every((n) => n > FINGER_SIDE * FINGER_SIDE * 0.1),
          `under the other three fingers ${added} pixels changed from the first finger's dent alone`);
      });
      await steps.run('game: the press sound reaches the audio output', async () => {
        await game.framesPass(2, 1500);
        const before = await phone.heard();
        await game.framesPass(2, 500);
        const quiet = (await phone.heard()) - before;
        await phone.down([one]);
        await game.framesPass(2, 500);
        const heard = (await phone.heard()) - before - quiet;
        await phone.up();
        check(quiet < 100, `${quiet} loud samples with no finger down`);
        check(heard > 2000, `${heard} loud samples in the half second after a press`);
      });
      await reportFrames(phone, one);

      const galleryOk = await steps.run('game: the gallery shows the played toy unlocked', async () => {
        // The box may reveal a toy that was never locked; play the next one then.
        for (let draw = 0; draw < 6; draw++) {
          unlocked = await game.toGallery();
          tile = unlockedTile(locked, unlocked);
          if (tile >= 0) break;
          await game.tap('backBtn');
          await game.untilRevealed();
          await game.tap('RaycastEventHandler');
          await game.until('GameView');
        }
        steps.save('game-gallery-unlocked.png', unlocked);
        check(tile >= 0, 'no tile of the gallery changed from locked to unlocked');
      });

      const kept = async (file) => {
        check(galleryOk, 'no unlocked toy to look for');
        await game.until('HomeView', { hidden: ['SceneLoader', 'PrivacyPolicyView', 'personalBtn'], timeoutMs: LOAD_MS });
        const shot = await game.toGallery();
        steps.save(file, shot);
        showsUnlocked(shot, tile, locked, unlocked);
      };
      await steps.run('game: the toy is still unlocked after a reload', async () => {
        await phone.reload();
        await kept('game-gallery-reloaded.png');
      });
      await steps.run('game: the toy is still unlocked after the browser is restarted on its profile', async () => {
        await browser.close();
        browser = await Browser.launch(profileDir);
        phone = await Phone.open(browser, server.url);
        game = new Game(phone);
        await kept('game-gallery-restarted.png');
      });
    } else {
      for (const name of ['one finger', 'spring back', 'four fingers', 'press sound', 'gallery', 'reload', 'restart']) {
        steps.skip(`game: ${name}`, 'getting to a toy');
      }
    }
  } finally {
    steps.onFail = null;
    await browser.close();
    await server.close();
  }
}

// One line on the frames of three seconds of the toy held down by a finger: the time inside each
// animation frame (the game's own work; the drawing it asks for is done after it, by the browser)
// and the time from one frame's start to the next, as median and 95th percentile.
async function reportFrames(phone, at) {
  await phone.eval('webTestProbe.frames.length = 0');
  await phone.down([at]);
  await sleep(3000);
  await phone.up();
  const { work, gaps } = await phone.frameTimes(2);
  const stat = (list) => {
    const sorted = [...list].sort((a, b) => a - b);
    const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? NaN;
    return `median ${at(0.5).toFixed(1)} ms, p95 ${at(0.95).toFixed(1)} ms`;
  };
  console.log(`page frames: ${work.length}, work ${stat(work)}; frame to frame ${stat(gaps)}`);
  // The game's own count since it started, as `squish play --frame-stats` prints it.
  const report = (await phone.eval('window.squish.frameReport()')).trim().split('\n');
  console.log(`game ${report[report.length - 1]}`);
}
