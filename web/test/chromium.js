// Headless Chromium as the page's tests and the WebAssembly bench start it:
// Debian's (or $CHROMIUM), with nothing fetched in the background and a
// profile folder of its own. Chromium will not run its sandbox as root, so
// the sandbox is left off only when the tests run as root (as in a
// container); any other user keeps it.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';

export const CHROMIUM = process.env.CHROMIUM ?? '/usr/bin/chromium';
const ARGS = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];
const runsAsRoot = process.getuid?.() === 0;

// Starts the browser with `profile` as its profile folder, kept after close,
// or with a new one that close() removes; other options go to Puppeteer.
// Gives { browser, profile, close }.
export async function launchChromium({ profile, executablePath = CHROMIUM, ...options } = {}) {
  const folder = profile ?? mkdtempSync(join(tmpdir(), 'brantock-chromium-'));
  const browser = await puppeteer.launch({
    executablePath,
    headless: true,
    ...options,
    args: [...(runsAsRoot ? ['--no-sandbox'] : []), ...ARGS, `--user-data-dir=${folder}`],
  });
  const close = async () => {
    await browser.close();
    if (!profile) rmSync(folder, { recursive: true, force: true });
  };
  return { browser, profile: folder, close };
}
