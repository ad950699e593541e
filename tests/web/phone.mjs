// One page of the browser emulating a phone held upright: a 540 x 960 touch screen with four
// fingers, screenshots as pixels, and the page probes (sound heard, frame times) read back.
import { readFileSync } from 'node:fs';
import { decodePng } from './png.mjs';

const PROBES = readFileSync(new URL('./probes.js', import.meta.url), 'utf8');
const WIDTH = 540;
const HEIGHT = 960;

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

export class Phone {
  static async open(browser, url) {
    const { targetId } = await browser.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await browser.send('Target.attachToTarget', { targetId, flatten: true });
    const phone = new Phone(browser, sessionId);
    await phone.send('Page.enable');
    await phone.send('Runtime.enable');
    await phone.send('Emulation.setDeviceMetricsOverride', {
      width: WIDTH, height: HEIGHT, deviceScaleFactor: 1, mobile: true,
    });
    await phone.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 4 });
    await phone.send('Page.addScriptToEvaluateOnNewDocument', { source: PROBES });
    await phone.goto(url);
    return phone;
  }

  constructor(browser, sessionId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.console = [];
    browser.on((m) => {
      if (m.sessionId !== sessionId) return;
      if (m.method === 'Runtime.consoleAPICalled') {
        this.#log(m.params.args.map((a) => a.value ?? a.description ?? '').join(' '));
      } else if (m.method === 'Runtime.exceptionThrown') {
        const d = m.params.exceptionDetails;
        this.#log(`exception: ${d.exception?.description ?? d.text}`);
      }
    });
  }

  #log(line) {
    this.console.push(line);
    if (this.console.length > 200) this.console.shift();
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  async goto(url) {
    const loaded = this.browser.waitForEvent('Page.loadEventFired', this.sessionId, 30000);
    await this.send('Page.navigate', { url });
    await loaded;
  }

  async reload() {
    const loaded = this.browser.waitForEvent('Page.loadEventFired', this.sessionId, 30000);
    await this.send('Page.reload', { ignoreCache: true });
    await loaded;
  }

  async eval(expression) {
    const { result, exceptionDetails } = await this.send('Runtime.evaluate', {
      expression, awaitPromise: true, returnByValue: true,
    });
    if (exceptionDetails) throw new Error(`page: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`);
    return result.value;
  }

  // Polls EXPRESSION in the page until it is truthy; returns its value.
  async until(expression, timeoutMs, what = expression) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      const value = await this.eval(expression).catch(() => undefined);
      if (value) return value;
      if (Date.now() > end) throw new Error(`still not ${what} after ${timeoutMs / 1000} s`);
      await sleep(50);
    }
  }

  // Fingers down at POINTS ([x, y] pairs in CSS pixels, one finger each), all in one event.
  down(points) {
    return this.send('Input.dispatchTouchEvent', {
      type: 'touchStart',
      touchPoints: points.map(([x, y], id) => ({ x, y, id, radiusX: 4, radiusY: 4, force: 1 })),
    });
  }

  move(points) {
    return this.send('Input.dispatchTouchEvent', {
      type: 'touchMove',
      touchPoints: points.map(([x, y], id) => ({ x, y, id, radiusX: 4, radiusY: 4, force: 1 })),
    });
  }

  // Every finger lifted.
  up() {
    return this.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }

  // The screen as the player sees it: { png (the file's bytes), width, height, data (RGBA) }.
  async screenshot() {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    const png = Buffer.from(data, 'base64');
    return { png, ...decodePng(png) };
  }

  heard() {
    return this.eval('webTestProbe.heard');
  }

  // Animation frames from the page's probe: how long each callback ran and the gaps between
  // their starts, in milliseconds, the first SKIP frames left out.
  async frameTimes(skip) {
    const frames = (await this.eval('webTestProbe.frames')).slice(skip);
    const work = frames.map(([, ms]) => ms);
    const gaps = frames.slice(1).map(([start], i) => start - frames[i][0]);
    return { work, gaps };
  }
}

export { sleep };
