// Headless Chromium driven over the DevTools protocol on a pipe (--remote-debugging-pipe):
// requests go out on fd 3, replies and events come back on fd 4, each message JSON ended by NUL.
import { spawn } from 'node:child_process';

export const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';

export class Browser {
  static async launch(profileDir, extraArgs = []) {
    const args = [
      '--headless=new',
      '--remote-debugging-pipe',
      `--user-data-dir=${profileDir}`,
      '--no-first-run',
      '--no-default-browser-check',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--disable-extensions',
      // WebGL2 on the CPU: ANGLE on SwiftShader, no GPU on the machine.
      '--use-angle=swiftshader',
      '--enable-unsafe-swiftshader',
      '--ignore-gpu-blocklist',
      // A hidden page is still a page on screen: keep timers and animation frames running.
      '--disable-background-timer-throttling',
      '--disable-renderer-backgrounding',
      '--disable-backgrounding-occluded-windows',
      ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []),
      ...extraArgs,
      'about:blank',
    ];
    const proc = spawn(CHROMIUM, args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    const browser = new Browser(proc);
    await browser.send('Browser.getVersion');
    return browser;
  }

  constructor(proc) {
    this.proc = proc;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.stderr = '';
    this.exited = new Promise((resolve) => proc.on('exit', resolve));
    proc.stdio[2].on('data', (d) => { this.stderr = (this.stderr + d).slice(-4000); });
    let buffered = Buffer.alloc(0);
    proc.stdio[4].on('data', (chunk) => {
      buffered = Buffer.concat([buffered, chunk]);
      let end;
      while ((end = buffered.indexOf(0)) >= 0) {
        this.#receive(JSON.parse(buffered.subarray(0, end).toString('utf8')));
        buffered = buffered.subarray(end + 1);
      }
    });
    this.exited.then((code) => {
      for (const { reject, method } of this.pending.values()) {
        reject(new Error(`browser exited (${code}) before answering ${method}: ${this.stderr.trim().split('\n').pop() || ''}`));
      }
      this.pending.clear();
    });
  }

  #receive(message) {
    if (message.id !== undefined) {
      const waiting = this.pending.get(message.id);
      if (!waiting) return;
      this.pending.delete(message.id);
      if (message.error) waiting.reject(new Error(`${waiting.method}: ${message.error.message}`));
      else waiting.resolve(message.result);
      return;
    }
    for (const listener of this.listeners) listener(message);
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params, ...(sessionId ? { sessionId } : {}) };
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.proc.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  on(listener) {
    this.listeners.push(listener);
    return () => { this.listeners = this.listeners.filter((l) => l !== listener); };
  }

  // Resolves with the first event METHOD of SESSION for which PREDICATE holds.
  waitForEvent(method, sessionId, timeoutMs, predicate = () => true) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => { off(); reject(new Error(`no ${method} in ${timeoutMs} ms`)); }, timeoutMs);
      const off = this.on((m) => {
        if (m.method === method && m.sessionId === sessionId && predicate(m.params)) {
          clearTimeout(timer);
          off();
          resolve(m.params);
        }
      });
    });
  }

  // Closes the browser as a person would, so the profile (local storage too) is written out.
  async close() {
    if (this.proc.exitCode !== null) return;
    const killer = setTimeout(() => this.proc.kill('SIGKILL'), 10000);
    await this.send('Browser.close').catch(() => {});
    await this.exited;
    clearTimeout(killer);
  }
}
