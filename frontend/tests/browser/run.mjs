// Drives the built page in Debian's Chromium with the in-memory native side.
// Run after `npm run build`.
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { build } from 'vite';
import { serve } from './server.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const DIST = join(ROOT, 'dist');
const ARTIFACTS = join(ROOT, 'test-artifacts');
const MOCK = join(ARTIFACTS, 'mock', 'mock.js');
const SCRIPT_BUDGET = 63423;
const STYLE_BUDGET = 22264;
const ACCENT = 'rgb(184, 245, 61)';

let passed = 0;
let failed = 0;

async function check(name, fn) {
  try {
    await fn();
    passed++;
    console.log(`ok - ${name}`);
  } catch (err) {
    failed++;
    console.log(`not ok - ${name}\n  ${String(err?.stack ?? err).split('\n').slice(0, 4).join('\n  ')}`);
  }
}

function assert(cond, message) {
  if (!cond) throw new Error(message);
}

// --- The built files ---
if (!existsSync(join(DIST, 'index.html'))) {
  console.error('dist/index.html is missing: run `npm run build` first');
  process.exit(1);
}
const assets = readdirSync(join(DIST, 'assets'));
const scripts = assets.filter((f) => f.endsWith('.js'));
const styles = assets.filter((f) => f.endsWith('.css'));
const fonts = assets.filter((f) => f.endsWith('.woff2'));

await check('dist holds one script, one style sheet and the eight font files', () => {
  assert(scripts.length === 1, `scripts: ${scripts}`);
  assert(styles.length === 1, `style sheets: ${styles}`);
  const want = ['onest-cyrillic-400', 'onest-latin-400', 'onest-cyrillic-500', 'onest-latin-500',
    'onest-cyrillic-600', 'onest-latin-600', 'unbounded-cyrillic-700', 'unbounded-latin-700'];
  assert(fonts.length === want.length, `fonts: ${fonts}`);
  for (const w of want) assert(fonts.some((f) => f.startsWith(w + '-normal')), `missing font ${w}`);
  assert(assets.length === scripts.length + styles.length + fonts.length, `unexpected assets: ${assets}`);
  const html = readFileSync(join(DIST, 'index.html'), 'utf8');
  assert((html.match(/<script/g) ?? []).length === 1, 'index.html must load exactly one script');
  assert((html.match(/rel="stylesheet"/g) ?? []).length === 1, 'index.html must load exactly one style sheet');
});

const scriptSize = statSync(join(DIST, 'assets', scripts[0])).size;
const styleSize = statSync(join(DIST, 'assets', styles[0])).size;
console.log(`# script ${scripts[0]}: ${scriptSize} bytes (budget ${SCRIPT_BUDGET})`);
console.log(`# style sheet ${styles[0]}: ${styleSize} bytes (budget ${STYLE_BUDGET})`);
await check('built script and style sheet stay within the budget', () => {
  assert(scriptSize <= SCRIPT_BUDGET, `script ${scriptSize} > ${SCRIPT_BUDGET}`);
  assert(styleSize <= STYLE_BUDGET, `style sheet ${styleSize} > ${STYLE_BUDGET}`);
});

// --- The mock native side, built apart from the page ---
mkdirSync(ARTIFACTS, { recursive: true });
await build({
  configFile: false,
  logLevel: 'warn',
  root: ROOT,
  build: {
    outDir: dirname(MOCK),
    emptyOutDir: true,
    minify: false,
    lib: { entry: join(ROOT, 'src/mock/browser.ts'), formats: ['iife'], name: 'DravnaMock', fileName: () => 'mock.js' },
  },
});

const server = await serve(DIST);
const profile = mkdtempSync(join(tmpdir(), 'dravna-chromium-'));
const browser = await chromium.launchPersistentContext(profile, {
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
  viewport: { width: 1280, height: 820 },
});

async function openPage(size, options = {}) {
  const page = await browser.newPage();
  await page.setViewportSize(size);
  const problems = [];
  page.on('console', (m) => m.type() === 'error' && problems.push(`console: ${m.text()}`));
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  // Nothing may leave the machine: code and fonts come from the page itself.
  await page.route('**/*', (route) => {
    const url = route.request().url();
    if (url.startsWith(server.url) || url.startsWith('data:')) return route.continue();
    problems.push(`outside request: ${url}`);
    return route.abort();
  });
  await page.addInitScript((o) => {
    window.__dravnaMockOptions = o;
  }, { stepMs: 250, delayMs: 40, ...options });
  await page.addInitScript({ path: MOCK });
  await page.goto(server.url);
  return { page, problems };
}

const calls = (page) => page.evaluate(() => window.__dravnaMock.calls.map((c) => ({ method: c.method, args: c.args })));
const shot = (page, name) => page.screenshot({ path: join(ARTIFACTS, `${name}.png`) });

for (const size of [{ width: 1280, height: 820 }, { width: 960, height: 600 }]) {
  const tag = `${size.width}x${size.height}`;
  const { page, problems } = await openPage(size);

  await check(`${tag}: main screen shows the last game with its first page of mods`, async () => {
    await page.waitForFunction(() => document.querySelectorAll('.card').length === 60, null, { timeout: 10000 });
    assert((await page.title()) === 'Дравна', 'title');
    assert((await page.getAttribute('html', 'lang')) === 'ru', 'lang');
    const heads = await page.locator('.ghead > span:first-child').allTextContents();
    assert(heads.join('|') === 'На компьютере|Другие игры|Скоро', `groups: ${heads}`);
    assert((await page.textContent('.hero-title')) === 'Lethal Company', 'hero title');
    assert((await page.locator('.hl.on').count()) === 1, 'highlight band shown');
    await page.evaluate(() => document.fonts.ready);
    const fontsOk = await page.evaluate(() =>
      ['400 14px Onest', '600 14px Onest', '700 20px Unbounded'].every((f) => document.fonts.check(f, 'Дравна')));
    assert(fontsOk, 'fonts not loaded');
    const drag = await page.evaluate(() => [
      getComputedStyle(document.querySelector('.titlebar')).getPropertyValue('--dravna-drag').trim(),
      getComputedStyle(document.querySelector('.winbtns')).getPropertyValue('--dravna-drag').trim(),
    ]);
    assert(drag.join() === 'drag,no-drag', `drag regions: ${drag}`);
    await page.waitForTimeout(1300); // let the hero's fade-in finish
    await shot(page, `main-${tag}`);
  });

  await check(`${tag}: the paging marker adds the 61st card when scrolled into view`, async () => {
    assert((await page.locator('.more').count()) === 1, 'marker missing');
    await page.evaluate(() => {
      const c = document.querySelector('.content');
      c.scrollTop = c.scrollHeight;
    });
    await page.waitForFunction(() => document.querySelectorAll('.card').length === 61, null, { timeout: 5000 });
    assert((await page.locator('.more').count()) === 0, 'marker should go once everything is drawn');
    await page.evaluate(() => document.querySelector('.content').scrollTo(0, 0));
  });

  await check(`${tag}: keyboard focus shows the accent outline`, async () => {
    await page.locator('.game-search input').focus();
    await page.keyboard.press('Tab');
    const ring = await page.evaluate(() => {
      const s = getComputedStyle(document.activeElement);
      return [document.activeElement.className, s.outlineStyle, s.outlineWidth, s.outlineColor, s.outlineOffset];
    });
    assert(ring[0].includes('game'), `focus went to ${ring[0]}`);
    assert(ring.slice(1).join() === `solid,2px,${ACCENT},2px`, `outline: ${ring}`);
  });

  await check(`${tag}: game search, unsupported game and the empty installed tab`, async () => {
    const search = page.locator('.game-search input');
    await search.fill('zzz');
    await page.getByText('Ничего не нашлось', { exact: true }).waitFor();
    assert((await page.locator('.hl.on').count()) === 0, 'highlight hides when its game is filtered out');
    await search.fill('');
    await page.locator('.hl.on:not(.glide)').waitFor();
    await page.locator('.game', { hasText: 'PEAK' }).click();
    await page.getByText('Ставить моды для этой игры клиент пока не умеет').waitFor();
    await page.getByRole('button', { name: 'Инструкция на сайте' }).click();
    await page.locator('.game', { hasText: 'Content Warning' }).click();
    await page.getByRole('button', { name: 'Открыть папку игры' }).waitFor();
    assert((await page.getByRole('switch').count()) === 0, 'no switch without BepInEx');
    // Proton has no prefix for this game yet: one line under the actions says what to do.
    const firstRun = page.locator('.hero-note');
    await firstRun.waitFor();
    assert((await firstRun.textContent()) === 'Запустите игру один раз через Steam — после этого моды заработают.',
      `first-run note: ${await firstRun.textContent()}`);
    await page.getByRole('tab', { name: /Установлено/ }).click();
    await page.getByText('Здесь появятся моды, которые вы поставите через Дравну.').waitFor();
    const urls = (await calls(page)).filter((c) => c.method === 'OpenURL').map((c) => c.args[0]);
    assert(urls.join() === 'https://dravna.ru/peak/kak-ustanovit-mody/', `OpenURL: ${urls}`);
    await page.locator('.game', { hasText: 'Lethal Company' }).click();
    await page.waitForFunction(() => document.querySelectorAll('.card').length === 60);
    assert((await page.locator('.hero-note').count()) === 0, 'no Proton note for a game that is ready');
  });

  await check(`${tag}: details panel shows facts, screenshots and dependencies`, async () => {
    await page.getByRole('button', { name: 'Подробнее о LateEmotes', exact: true }).click();
    const panel = page.getByRole('dialog', { name: 'LateEmotes', exact: true });
    await panel.waitFor();
    const facts = await panel.locator('.fact').allTextContents();
    assert(facts.some((f) => f.endsWith('скачиваний')), `facts: ${facts}`);
    assert(facts.some((f) => /^Обновлён\s\d{1,2} [а-я]+ 2025 г\.$/.test(f)), `date fact: ${facts}`);
    assert((await panel.locator('.shots img').count()) >= 2, 'screenshots');
    const deps = await panel.locator('.deps li').allTextContents();
    assert(deps.length > 0 && deps.every((d) => d.includes(' · ') && !/bepinexpack/i.test(d)), `deps: ${deps}`);
    await page.waitForTimeout(400);
    await shot(page, `details-${tag}`);
  });

  await check(`${tag}: install with the offer: dialog, progress, message, then the browser download`, async () => {
    await page.locator('.details .d-main').click();
    const dialog = page.getByRole('dialog', { name: 'Яндекс Браузер' });
    await dialog.waitFor();
    assert(await dialog.locator('input[type=checkbox]').isChecked(), 'tick box starts ticked');
    await page.keyboard.press('Escape');
    await page.waitForTimeout(200);
    assert(await dialog.isVisible(), 'Escape must not close the offer dialog');
    // The hidden tick box is reachable from the keyboard and draws its focus on the row.
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Space');
    assert((await page.locator('.tick.kb:not(.on)').count()) === 1, 'Space on the focused tick box unticks it');
    await page.keyboard.press('Space');
    assert((await page.locator('.tick.kb.on').count()) === 1, 'and ticks it again');
    await page.waitForTimeout(300);
    await shot(page, `offer-${tag}`);
    await dialog.getByRole('button', { name: 'Продолжить установку мода' }).click();
    await page.locator('.toast .p-track').waitFor();
    await page.waitForFunction(() => /Скачиваю/.test(document.querySelector('.p-text')?.textContent ?? ''));
    await shot(page, `progress-${tag}`);
    await page.waitForFunction(
      () => /^LateEmotes установлен( вместе с зависимостями \(\d+\))?$/.test(document.querySelector('.toast.msg')?.textContent),
      null, { timeout: 15000 });
    assert((await page.locator('.details .d-badge').textContent()).startsWith('Установлен · '), 'badge after install');
    await page.waitForFunction(() => document.querySelector('.p-text')?.textContent === 'Скачиваю Яндекс Браузер…');
    await page.waitForFunction(() => document.querySelector('.toast.msg')?.textContent === 'Открылась установка Яндекс Браузера',
      null, { timeout: 10000 });
    const log = (await calls(page)).map((c) => c.method);
    const at = (m) => log.indexOf(m);
    assert(at('YandexOffer') < at('Install') && at('Install') < at('YandexAnswer'), `order: ${log}`);
    const answer = (await calls(page)).find((c) => c.method === 'YandexAnswer');
    assert(answer.args[0] === true && answer.args[1] === false && answer.args[2].startsWith('https://'), 'YandexAnswer args');
  });

  await check(`${tag}: no console errors and no outside requests`, () => {
    assert(problems.length === 0, problems.join('\n'));
  });
  await page.close();

  const err = await openPage(size, { failGames: 1 });
  await check(`${tag}: a failed catalogue load shows the error screen, and retry recovers`, async () => {
    await err.page.getByRole('button', { name: 'Попробовать снова' }).waitFor();
    const text = await err.page.textContent('.error-text');
    assert(text === 'нет связи с dravna.ru: превышено время ожидания ответа', `error text: ${text}`);
    await shot(err.page, `error-${tag}`);
    await err.page.getByRole('button', { name: 'Попробовать снова' }).click();
    await err.page.waitForFunction(() => document.querySelectorAll('.card').length > 0, null, { timeout: 10000 });
    assert(err.problems.length === 0, err.problems.join('\n'));
  });
  await err.page.close();
}

await browser.close();
await server.close();
rmSync(profile, { recursive: true, force: true });
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
