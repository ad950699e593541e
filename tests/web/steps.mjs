// Named steps, one line each as they finish, and the count at the end.
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

export class Steps {
  constructor(outDir) {
    this.outDir = outDir;
    this.passed = 0;
    this.failed = 0;
    this.onFail = null; // called with the step's number after a step failed
    rmSync(outDir, { recursive: true, force: true });
    mkdirSync(outDir, { recursive: true });
  }

  // Runs BODY as the step NAME; a thrown error fails it. Returns whether it passed.
  async run(name, body) {
    const started = Date.now();
    try {
      await body();
      this.passed++;
      console.log(`ok   ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
      return true;
    } catch (error) {
      this.failed++;
      console.log(`FAIL ${name}: ${error.message}`);
      if (this.onFail) await this.onFail(this.passed + this.failed).catch(() => {});
      return false;
    }
  }

  // A step that cannot run because one it stands on failed.
  skip(name, because) {
    this.failed++;
    console.log(`FAIL ${name}: not run, ${because} failed`);
  }

  save(file, shot) {
    writeFileSync(join(this.outDir, file), shot.png);
  }

  summary() {
    console.log(`${this.passed} passed, ${this.failed} failed`);
    return this.failed === 0 ? 0 : 1;
  }
}

export function check(condition, message) {
  if (!condition) throw new Error(message);
}
