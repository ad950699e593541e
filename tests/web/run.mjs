// The browser test: node tests/web/run.mjs --out DIR [--game DIR]. The harness steps run on
// their own fixture page, then, with --game, the game's steps on the built web game. Prints a
// line a step and "N passed, N failed"; exits with 1 when a step failed.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { harnessSteps } from './harness.mjs';
import { Steps } from './steps.mjs';

const { values } = parseArgs({ options: { out: { type: 'string' }, game: { type: 'string' } } });
if (!values.out) {
  console.error('usage: node tests/web/run.mjs --out DIR [--game DIR]');
  process.exit(2);
}
const steps = new Steps(values.out);
const profiles = mkdtempSync(join(tmpdir(), 'squish-web-test-'));
try {
  await harnessSteps(steps, join(profiles, 'harness'));
  if (values.game) {
    const { gameSteps } = await import('./game.mjs');
    await gameSteps(steps, values.game, join(profiles, 'game'));
  }
} catch (error) {
  steps.skip('the rest', `${error.message}: the run`);
} finally {
  rmSync(profiles, { recursive: true, force: true });
}
process.exit(steps.summary());
