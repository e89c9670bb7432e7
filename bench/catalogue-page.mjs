// Run by bench/catalogue-page from frontend/, so packages resolve there.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { chromium } from 'playwright-core';
import { build } from 'vite';
import { serve } from './tests/browser/server.mjs';

const ROOT = resolve('.');
const RUNS = Number(process.env.DRAVNA_RUNS ?? 5);
const work = mkdtempSync(join(tmpdir(), 'dravna-catalogue-'));
await build({
  configFile: false,
  logLevel: 'warn',
  root: ROOT,
  build: {
    outDir: work,
    emptyOutDir: true,
    minify: false,
    lib: { entry: join(ROOT, 'src/mock/browser.ts'), formats: ['iife'], name: 'DravnaMock', fileName: () => 'mock.js' },
  },
});
const server = await serve(join(ROOT, 'dist'));
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];

const keys = [];
const floors = [];
const tabs = [];
try {
  for (let run = 0; run < RUNS; run++) {
    const page = await browser.newPage({ viewport: { width: 1280, height: 820 } });
    await page.addInitScript(() => {
      window.__dravnaMockOptions = { big: { mods: 5000, installed: 300 }, lastGame: 'dyson-sphere-program', delayMs: 0 };
    });
    await page.addInitScript({ content: readFileSync(join(work, 'mock.js'), 'utf8') });
    await page.goto(server.url);
    await page.waitForFunction(() => document.querySelectorAll('.card').length === 60, null, { timeout: 60000 });
    const r = await page.evaluate(async () => {
      const settle = async () => {
        for (let i = 0; i < 4; i++) await Promise.resolve();
        document.querySelector('.content').getBoundingClientRect();
      };
      const input = document.querySelector('input[aria-label="Поиск модов"]');
      const word = 'scanner 4';
      const typed = [];
      for (const n of [...word].map((_, i) => i + 1).concat([...word].map((_, i) => word.length - 1 - i))) {
        const t0 = performance.now();
        input.value = word.slice(0, n);
        input.dispatchEvent(new Event('input', { bubbles: true }));
        await settle();
        typed.push(performance.now() - t0);
      }
      // The floor: 5,000 search texts of the same kind filtered bare, nothing drawn.
      const all = Array.from({ length: 5000 }, (_, i) => `mod ${i} scanner ${i % 97} текст описания`.toLowerCase());
      const bare = [];
      for (let n = 1; n <= word.length; n++) {
        const t0 = performance.now();
        all.filter((t) => t.includes(word.slice(0, n)));
        bare.push(performance.now() - t0);
      }
      const t0 = performance.now();
      document.querySelector('[role="tab"]:nth-child(2)').click();
      await settle();
      const tab = performance.now() - t0;
      return { typed, bare, tab, cards: document.querySelectorAll('.card').length };
    });
    keys.push(...r.typed);
    floors.push(...r.bare);
    tabs.push(r.tab);
    await page.close();
  }
} finally {
  await browser.close();
  await server.close();
  rmSync(work, { recursive: true, force: true });
}

const key = median(keys);
const tab = median(tabs);
console.log(`5,000 mods, 300 installed, ${RUNS} runs, load average ${loadavg().map((l) => l.toFixed(2)).join(' ')}`);
console.log(`filter per keystroke: median ${key.toFixed(1)} ms, max ${Math.max(...keys).toFixed(1)} ms; ` +
  `ratio to a frame (16.7 ms) ${(key / 16.7).toFixed(2)}, to the bare filter (${median(floors).toFixed(2)} ms) ${(key / Math.max(median(floors), 0.01)).toFixed(1)}`);
console.log(`«Установлено»: median ${tab.toFixed(1)} ms, max ${Math.max(...tabs).toFixed(1)} ms; ratio to 100 ms ${(tab / 100).toFixed(2)}`);
