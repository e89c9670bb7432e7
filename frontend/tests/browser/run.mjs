// Drives the built page in Debian's Chromium with the in-memory native side.
// Run after `npm run build`.
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { deflateSync, inflateSync } from 'node:zlib';
import { chromium } from 'playwright-core';
import { build } from 'vite';
import { serve } from './server.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const DIST = join(ROOT, 'dist');
const ARTIFACTS = join(ROOT, 'test-artifacts');
const MOCK = join(ARTIFACTS, 'mock', 'mock.js');
const SCRIPT_BUDGET = 85000;
const STYLE_BUDGET = 24800;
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
  // Scroll bars as the player sees them: they take room, so layout tests must see them too.
  ignoreDefaultArgs: ['--hide-scrollbars'],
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

// A share code as the page makes it: deflated JSON [gameId, ...names], base64url.
const shareCode = (list) => `DRV1-${deflateSync(JSON.stringify(list)).toString('base64url')}`;
const toastText = (page, text, timeout = 15000) =>
  page.waitForFunction((t) => document.querySelector('.toast.msg')?.textContent === t, text, { timeout });

const calls = (page) => page.evaluate(() => window.__dravnaMock.calls.map((c) => ({ method: c.method, args: c.args })));
const shot = (page, name) => page.screenshot({ path: join(ARTIFACTS, `${name}.png`) });

// The highlight band has to cover the current game's item exactly, once its glide has ended.
async function expectBandOnItem(page, what) {
  let last = null;
  for (let i = 0; i < 40; i++) {
    last = await page.evaluate(() => {
      const band = document.querySelector('.hl.on')?.getBoundingClientRect();
      const item = document.querySelector('.game.current')?.getBoundingClientRect();
      return band && item && { band: [band.left, band.top, band.right, band.bottom], item: [item.left, item.top, item.right, item.bottom] };
    });
    if (last && last.band.every((v, k) => Math.abs(v - last.item[k]) < 1)) return;
    await page.waitForTimeout(50);
  }
  throw new Error(`${what}: band ${JSON.stringify(last?.band)} is not on the item ${JSON.stringify(last?.item)}`);
}

// WCAG contrast of an element's text against what lies behind it, from computed
// colours: the backgrounds of its ancestors and their opacity, composited in order.
function contrastIn(page, selector, pseudo = null) {
  return page.evaluate(([sel, pseudo]) => {
    const el = document.querySelector(sel);
    if (!el) return null;
    const rgba = (text) => {
      const m = text.match(/[\d.]+/g).map(Number);
      return [m[0], m[1], m[2], m.length > 3 ? m[3] : 1];
    };
    const over = (top, under) => under.map((u, i) => (i < 3 ? top[i] * top[3] + u * (1 - top[3]) : 1));
    const mix = (a, b, t) => a.map((v, i) => v * t + b[i] * (1 - t));
    const chain = [];
    for (let n = el; n; n = n.parentElement) chain.unshift(n);
    // paint(i): the colour seen through chain[i..], with or without the text on top.
    const paint = (i, under, withText) => {
      const style = getComputedStyle(chain[i]);
      let c = over(rgba(style.backgroundColor), under);
      if (i === chain.length - 1) {
        if (withText) c = over(rgba(getComputedStyle(el, pseudo).color), c);
      } else c = paint(i + 1, c, withText);
      return mix(c, under, Number(style.opacity));
    };
    const page = [20, 20, 21, 1];
    const lum = (c) => {
      const [r, g, b] = c.slice(0, 3).map((v) => {
        v /= 255;
        return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const a = lum(paint(0, page, true));
    const b = lum(paint(0, page, false));
    return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
  }, [selector, pseudo]);
}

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
    const painted = await page.evaluate(() => window.__dravnaMock.painted);
    assert(painted.length === 1 && painted[0] > 0, `"painted" posts, with what was drawn: ${painted}`);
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

  await check(`${tag}: small secondary texts reach a contrast of 4.5:1`, async () => {
    const texts = [
      ['.game:not(.current):not(.soon) .game-sub'],
      ['.game.current .game-sub'],
      ['.game.soon .game-name'],
      ['.game.soon .game-sub'],
      ['.ghead'],
      ['.sfoot'],
      ['.card-desc'],
      ['.card-meta'],
      ['.card-meta .rar'],
      ['.tab.cur .tab-n'],
      ['.tab:not(.cur) .tab-n'],
      ['.game-search input', '::placeholder'],
      ['.mod-search input', '::placeholder'],
    ];
    const low = [];
    for (const [sel, pseudo] of texts) {
      const ratio = await contrastIn(page, sel, pseudo);
      assert(ratio !== null, `no element ${sel}`);
      if (ratio < 4.5) low.push(`${sel}${pseudo ?? ''} ${ratio.toFixed(2)}:1`);
    }
    assert(low.length === 0, `below 4.5:1: ${low.join(', ')}`);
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
    const toolsWidth = (await page.locator('.tools').boundingBox()).width;
    await page.locator('.game', { hasText: 'PEAK' }).click();
    await page.getByText('Ставить моды для этой игры клиент пока не умеет').waitFor();
    const shortWidth = (await page.locator('.tools').boundingBox()).width;
    assert(shortWidth === toolsWidth, `a page without a scroll bar is wider: ${toolsWidth} -> ${shortWidth}`);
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

  await check(`${tag}: the highlight band sits on the current game in every group, scrolled and filtered`, async () => {
    const list = page.locator('.glist');
    await expectBandOnItem(page, 'first game of the first group');
    const heading = await page.locator('.ghead').first().boundingBox();
    const band = await page.locator('.hl').boundingBox();
    assert(band.y >= heading.y + heading.height, 'the band covers the group heading');
    for (const name of ['Content Warning', 'Risk of Rain 2', 'Schedule I']) {
      await page.locator('.game', { hasText: name }).click();
      await expectBandOnItem(page, name);
    }
    await shot(page, `band-${tag}`);
    const scrolled = await list.evaluate((el) => {
      el.scrollTop = el.scrollHeight;
      return el.scrollTop;
    });
    assert(size.height > 700 || scrolled > 0, 'the list should scroll at this size');
    await expectBandOnItem(page, 'after scrolling the list');
    await page.locator('.game', { hasText: 'Valheim' }).click();
    await expectBandOnItem(page, 'chosen in the scrolled list');
    await page.locator('.game', { hasText: 'Schedule I' }).click();
    const itemWidth = (await page.locator('.game.current').boundingBox()).width;
    await page.locator('.game-search input').fill('s');
    assert((await page.locator('.game').count()) === 2, 'filter keeps two games');
    const filteredWidth = (await page.locator('.game.current').boundingBox()).width;
    assert(filteredWidth === itemWidth, `items change width with the scroll bar: ${itemWidth} -> ${filteredWidth}`);
    await expectBandOnItem(page, 'after filtering');
    await page.locator('.game-search input').fill('');
    await expectBandOnItem(page, 'after clearing the filter');
    await page.locator('.game', { hasText: 'Lethal Company' }).click();
    await page.waitForFunction(() => document.querySelectorAll('.card').length === 60);
    await expectBandOnItem(page, 'back on the first game');
  });

  await check(`${tag}: keyboard: focused cards clear the tool row, Escape closes the details and focus returns`, async () => {
    // Put the fourth row of cards half under the sticky tool row, then walk back to it with Shift+Tab.
    const target = await page.evaluate(() => {
      const content = document.querySelector('.content');
      const cards = [...document.querySelectorAll('.card')];
      const cols = cards.filter((c) => c.offsetTop === cards[0].offsetTop).length;
      const t = 3 * cols;
      const toolsBottom = document.querySelector('.tools').getBoundingClientRect().height;
      content.scrollTop += cards[t].getBoundingClientRect().top - content.getBoundingClientRect().top - toolsBottom + 40;
      cards[t + cols].querySelector('.card-open').focus({ preventScroll: true });
      return t;
    });
    for (let i = 0; i < 12; i++) {
      const at = await page.evaluate(() => [...document.querySelectorAll('.card')].indexOf(document.activeElement.closest('.card')));
      if (at === target && (await page.evaluate(() => document.activeElement.classList.contains('card-open')))) break;
      await page.keyboard.press('Shift+Tab');
    }
    await page.waitForTimeout(100);
    const [cardTop, toolsBottom, name] = await page.evaluate(() => [
      document.activeElement.closest('.card').getBoundingClientRect().top,
      document.querySelector('.tools').getBoundingClientRect().bottom,
      document.activeElement.getAttribute('aria-label'),
    ]);
    assert(cardTop >= toolsBottom - 0.5, `focused card at ${cardTop} hides under the tool row ending at ${toolsBottom}`);

    await page.keyboard.press('Enter');
    const panel = page.locator('.details');
    await panel.waitFor();
    await page.waitForTimeout(400);
    const reach = await page.evaluate(() => {
      const probe = (sel) => {
        const r = document.querySelector(sel).getBoundingClientRect();
        const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
        return hit?.closest(sel) !== null && hit?.closest('[inert]') === null;
      };
      const bar = document.querySelector('.titlebar').getBoundingClientRect();
      const drag = document.elementFromPoint(bar.width / 2, bar.height / 2);
      const x = document.querySelector('.details .x').getBoundingClientRect();
      const close = document.querySelector('.winbtns .close').getBoundingClientRect();
      return {
        minimise: probe('.winbtns button[aria-label="Свернуть"]'),
        close: probe('.winbtns .close'),
        drag: getComputedStyle(drag).getPropertyValue('--dravna-drag').trim(),
        apart: x.top >= close.bottom || x.right <= close.left,
      };
    });
    assert(reach.minimise && reach.close, `window buttons under the panel: ${JSON.stringify(reach)}`);
    assert(reach.drag === 'drag', `title bar no longer drags: ${reach.drag}`);
    assert(reach.apart, 'the panel close button sits on the window close button');
    await shot(page, `details-keyboard-${tag}`);
    await page.keyboard.press('Escape');
    await panel.waitFor({ state: 'detached' });
    const back = await page.evaluate(() => document.activeElement?.getAttribute('aria-label'));
    assert(back === name, `focus went to ${back}, not back to ${name}`);
    await page.evaluate(() => document.querySelector('.content').scrollTo(0, 0));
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
    const spinner = await page.evaluate(() => {
      const spin = document.querySelector('.card .get-spin');
      let opacity = 1;
      for (let n = spin; n; n = n.parentElement) opacity *= Number(getComputedStyle(n).opacity);
      return { disabled: spin?.closest('button').disabled, opacity };
    });
    assert(spinner.disabled && spinner.opacity > 0.99, `busy card spinner: ${JSON.stringify(spinner)}`);
    await page.waitForFunction(() => /Скачиваю/.test(document.querySelector('.p-text')?.textContent ?? ''));
    await shot(page, `progress-${tag}`);
    await page.waitForFunction(
      () => /^LateEmotes установлен( вместе с зависимостями \(\d+\))?$/.test(document.querySelector('.toast.msg')?.textContent),
      null, { timeout: 15000 });
    assert((await page.locator('.details .d-badge').textContent()).startsWith('Установлен · '), 'badge after install');
    await page.waitForFunction(() => document.querySelector('.p-text')?.textContent === 'Скачиваю Яндекс Браузер…');
    // The install's result stays on screen above the download's progress.
    const [msg, bar] = await page.evaluate(() =>
      ['.toast.msg', '.toast:not(.msg)'].map((sel) => document.querySelector(sel)?.getBoundingClientRect().toJSON()));
    assert(msg && /установлен/.test(await page.textContent('.toast.msg')), 'the success message was swallowed by the offer');
    assert(msg.bottom <= bar.top, `message ${JSON.stringify(msg)} overlaps the progress ${JSON.stringify(bar)}`);
    await page.waitForTimeout(300);
    await shot(page, `stacked-${tag}`);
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

  const upd = await openPage(size, { offer: false, stepMs: 120 });
  await check(`${tag}: update marks on cards, in the details panel and on the installed tab`, async () => {
    const { page: p } = upd;
    const more = p.locator('.card', { hasText: 'MoreCompany' });
    await more.locator('.upd').waitFor({ timeout: 10000 });
    assert((await more.locator('.upd').getAttribute('aria-label')) === 'Обновить MoreCompany до 1.0.0', 'card action label');
    assert((await more.locator('.upd-ver').textContent()) === 'до 1.0.0', 'card shows the new version');
    assert((await more.locator('.badge').count()) === 0, 'no installed mark beside the update');
    const silent = p.locator('.card', { hasText: 'SilentVision' });
    assert((await silent.locator('.badge').count()) === 1 && (await silent.locator('.upd').count()) === 0,
      'a mod without an own update keeps its mark');
    const updatesAsked = (await calls(p)).filter((c) => c.method === 'Updates');
    assert(updatesAsked.length === 1 && updatesAsked[0].args[0] === 'lethal-company', `Updates: ${JSON.stringify(updatesAsked)}`);
    await shot(p, `update-marks-${tag}`);
    await p.getByRole('button', { name: 'Подробнее о MoreCompany', exact: true }).click();
    const panel = p.getByRole('dialog', { name: 'MoreCompany', exact: true });
    await panel.getByRole('button', { name: 'Обновить до 1.0.0' }).waitFor();
    assert((await panel.locator('.d-badge').count()) === 0, 'no installed badge in the panel');
    assert(/установлена версия 0\.9\.1/.test(await panel.textContent()), 'the panel names the installed version');
    await p.waitForTimeout(400);
    await shot(p, `update-details-${tag}`);
    await p.keyboard.press('Escape');
    await panel.waitFor({ state: 'detached' });
    await p.getByRole('tab', { name: /Установлено/ }).click();
    const line = p.locator('.ibar-upd');
    await line.waitFor();
    assert((await line.locator('span').first().textContent()) === 'Доступны обновления: 2', `line: ${await line.textContent()}`);
    // The library is on the installed tab with its own mark, though no explicit mod of its name exists.
    assert((await p.locator('.card', { hasText: 'ConfigSync' }).locator('.upd').count()) === 1, 'dependency mark');
    for (const sel of ['.upd-ver', '.ibar-upd span', '.upd b']) {
      const ratio = await contrastIn(p, sel);
      assert(ratio >= 4.5, `${sel}: ${ratio?.toFixed(2)}:1 is below 4.5:1`);
    }
    await shot(p, `installed-updates-${tag}`);
  });

  await check(`${tag}: «Обновить всё» installs one mod after another and says how many were updated`, async () => {
    const { page: p } = upd;
    await p.getByRole('button', { name: 'Обновить всё' }).click();
    await p.locator('.toast .p-track').waitFor();
    await shot(p, `update-all-progress-${tag}`);
    await toastText(p, 'Обновлено 2 мода');
    const log = await calls(p);
    const installs = log.filter((c) => c.method === 'Install').map((c) => c.args[1]);
    assert(installs.join() === 'Kovrik-MoreCompany,Mirelle-SilentVision', `installs: ${installs}`);
    const last = log.map((c) => c.method).lastIndexOf('Install');
    assert(log.slice(last).some((c) => c.method === 'Updates'), 'Updates asked again after the run');
    await p.locator('.ibar-upd').waitFor({ state: 'detached' });
    assert((await p.locator('.upd').count()) === 0, 'no update marks left');
    await shot(p, `update-all-done-${tag}`);
  });

  await check(`${tag}: «Поделиться списком» copies the code, or shows it where the clipboard is refused`, async () => {
    const { page: p } = upd;
    await browser.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.url });
    await p.getByRole('button', { name: 'Поделиться списком' }).click();
    await toastText(p, 'Код списка скопирован — отправьте его друзьям');
    const copied = await p.evaluate(() => navigator.clipboard.readText());
    const list = JSON.parse(
      inflateSync(Buffer.from(copied.slice(5), 'base64url')).toString());
    assert(copied.startsWith('DRV1-') && copied.length < 1000, `code: ${copied}`);
    assert(list.join() === 'lethal-company,Kovrik-MoreCompany,Mirelle-SilentVision', `list: ${list}`);
    await p.evaluate(() => {
      navigator.clipboard.writeText = () => Promise.reject(new DOMException('Write permission denied.', 'NotAllowedError'));
    });
    await p.getByRole('button', { name: 'Поделиться списком' }).click();
    const dialog = p.getByRole('dialog', { name: 'Код списка модов' });
    await dialog.waitFor();
    const field = dialog.locator('textarea');
    assert((await field.inputValue()) === copied, 'the field holds the code');
    const selected = await field.evaluate((el) => el.selectionEnd - el.selectionStart);
    assert(selected === copied.length, `the code is selected: ${selected}`);
    await p.waitForTimeout(400);
    await shot(p, `share-field-${tag}`);
    await p.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
  });

  await check(`${tag}: «Установить по коду» refuses damaged codes and installs the missing mods`, async () => {
    const { page: p } = upd;
    await p.getByRole('button', { name: 'Установить по коду' }).click();
    const dialog = p.getByRole('dialog', { name: 'Установить по коду' });
    const field = dialog.locator('textarea');
    const error = dialog.locator('.code-error');
    const install = dialog.getByRole('button', { name: 'Установить всё' });
    const good = shareCode(['lethal-company', 'Kovrik-MoreCompany', 'Mirelle-LateEmotes', 'notsoswift-ShipInventory']);
    for (const [code, want] of [
      [good.slice(0, -6), 'Код повреждён или скопирован не полностью — попросите прислать его ещё раз.'],
      ['https://thunderstore.io/c/lethal-company/', 'Это не код списка модов: он начинается с DRV1-'],
      [shareCode(['valheim', 'Kovrik-MoreCompany']), 'Это код для игры Valheim. Откройте её слева и вставьте код там.'],
      [shareCode(['lethal-company', 'Kovrik-MoreCompany', 'x/../../y']), 'В коде есть неверное имя мода «x/../../y» — такой код Дравна не примет.'],
    ]) {
      await field.fill(code);
      await p.waitForFunction((t) => document.querySelector('.code-error')?.textContent === t, want, { timeout: 5000 });
      assert(await install.isDisabled(), `«Установить всё» is disabled for ${code.slice(0, 30)}`);
    }
    await field.evaluate((el, n) => {
      el.value = 'DRV1-' + 'A'.repeat(n);
      el.dispatchEvent(new Event('input', { bubbles: true }));
    }, 50 * 1024);
    await p.waitForFunction(() => /слишком длинный/.test(document.querySelector('.code-error')?.textContent ?? ''));
    await shot(p, `import-error-${tag}`);
    await field.fill(good);
    await dialog.locator('.code-list li').nth(2).waitFor();
    const rows = await dialog.locator('.code-list li').allTextContents();
    assert(rows.join('|') === 'MoreCompanyУстановлен|LateEmotesБудет установлен|ShipInventoryБудет установлен', `rows: ${rows}`);
    await p.waitForTimeout(400);
    await shot(p, `import-list-${tag}`);
    await install.click();
    await dialog.waitFor({ state: 'detached' });
    await toastText(p, 'Установлено 2 мода', 20000);
    const installs = (await calls(p)).filter((c) => c.method === 'Install').map((c) => c.args[1]);
    assert(installs.slice(-2).join() === 'Mirelle-LateEmotes,notsoswift-ShipInventory', `installs: ${installs}`);
    assert(upd.problems.length === 0, upd.problems.join('\n'));
  });
  await upd.page.close();

  const sw = await openPage(size, { offer: false, stepMs: 60 });
  await check(`${tag}: a mod's own switch, the warning before a needed library goes off, switched-off mods last`, async () => {
    const { page: p } = sw;
    await p.waitForFunction(() => document.querySelectorAll('.card').length === 60, null, { timeout: 10000 });
    await p.getByRole('tab', { name: /Установлено/ }).click();
    const names = () => p.locator('.card .card-name').allTextContents();
    // The count counts what the tab lists: libraries too.
    const count = await p.locator('.tab.cur .tab-n').textContent();
    assert(Number(count) === (await names()).length && Number(count) === 4, `count ${count}, cards ${await names()}`);
    const lib = p.getByRole('switch', { name: 'Включён: ShipLib' });
    assert((await lib.getAttribute('aria-checked')) === 'true', 'ShipLib starts on');
    await lib.click();
    const question = p.getByRole('dialog', { name: 'Выключить ShipLib?' });
    await question.waitFor();
    assert((await question.locator('.dlg-text').textContent()) === 'Без неё не будут работать: MoreCompany, SilentVision. Всё равно выключить?',
      `question: ${await question.textContent()}`);
    await shot(p, `switch-warning-${tag}`);
    await question.getByRole('button', { name: 'Выключить' }).click();
    await toastText(p, 'ShipLib выключен');
    const off = p.getByRole('switch', { name: 'Выключен: ShipLib' });
    assert((await off.getAttribute('aria-checked')) === 'false', 'ShipLib announced off');
    assert((await names()).at(-1) === 'ShipLib', `switched-off mod last: ${await names()}`);
    const opacity = await p.locator('.card.off .card-body').evaluate((el) => getComputedStyle(el).opacity);
    assert(Number(opacity) < 1, `dimmed: ${opacity}`);
    await shot(p, `switch-off-${tag}`);

    // MoreCompany goes off without a question; on again, it offers to bring ShipLib along.
    await p.getByRole('switch', { name: 'Включён: MoreCompany' }).click();
    await toastText(p, 'MoreCompany выключен');
    await p.getByRole('switch', { name: 'Выключен: MoreCompany' }).click();
    const both = p.getByRole('dialog', { name: 'Включить MoreCompany?' });
    await both.waitFor();
    assert(/нужны выключенные: ShipLib/.test(await both.textContent()), `offer: ${await both.textContent()}`);
    await both.getByRole('button', { name: 'Включить все' }).click();
    await toastText(p, 'MoreCompany включён');
    assert((await p.locator('.card.off').count()) === 0, 'both on again');
    const switched = (await calls(p)).filter((c) => c.method === 'SetPackageEnabled').map((c) => c.args.slice(1).join(' '));
    assert(switched.join() === 'Mirelle-ShipLib false,Kovrik-MoreCompany false,Mirelle-ShipLib true,Kovrik-MoreCompany true',
      `calls: ${switched}`);
  });

  await check(`${tag}: the details panel shows the switch, what the mod needs and what needs it`, async () => {
    const { page: p } = sw;
    await p.getByRole('button', { name: 'Подробнее о ShipLib', exact: true }).click();
    const panel = p.getByRole('dialog', { name: 'ShipLib', exact: true });
    await panel.waitFor();
    assert((await panel.getByRole('switch', { name: 'Включён: ShipLib' }).count()) === 1, 'switch in the panel');
    const heads = await panel.locator('.deps-head').allTextContents();
    assert(heads.includes('Нужен модам 2'), `heads: ${heads}`);
    assert(/MoreCompany, SilentVision/.test(await panel.textContent()), 'names what needs it');
    await p.keyboard.press('Escape');
    await panel.waitFor({ state: 'detached' });
  });

  await check(`${tag}: after a removal the page offers to remove the libraries nothing needs`, async () => {
    const { page: p } = sw;
    await p.getByRole('button', { name: 'Подробнее о SilentVision', exact: true }).click();
    const panel = p.getByRole('dialog', { name: 'SilentVision', exact: true });
    const deps = await panel.locator('.deps li').allTextContents();
    assert(deps.some((d) => d.endsWith('установлена')), `dependency states: ${deps}`);
    await panel.getByRole('button', { name: 'Удалить' }).click();
    const offer = p.getByRole('dialog', { name: 'Убрать лишние библиотеки?' });
    await offer.waitFor({ timeout: 10000 });
    assert((await offer.locator('.dlg-text').textContent()) === 'Больше не нужны: ConfigSync. Удалить их тоже?', `offer: ${await offer.textContent()}`);
    await shot(p, `unused-offer-${tag}`);
    await offer.getByRole('button', { name: 'Удалить' }).click();
    await toastText(p, 'Удалён 1 мод');
    const removed = (await calls(p)).filter((c) => c.method === 'Uninstall').map((c) => c.args[1]);
    assert(removed.join() === 'Mirelle-SilentVision,Kovrik-ConfigSync', `removed: ${removed}`);
    assert(sw.problems.length === 0, sw.problems.join('\n'));
  });
  await sw.page.close();

  const broken = await openPage(size, { offer: false, stepMs: 60, failInstall: 'Kovrik-MoreCompany' });
  await check(`${tag}: a failed update stops the run and names the mod`, async () => {
    const { page: p } = broken;
    await p.waitForFunction(() => document.querySelectorAll('.card').length === 60, null, { timeout: 10000 });
    await p.getByRole('tab', { name: /Установлено/ }).click();
    await p.getByRole('button', { name: 'Обновить всё' }).click();
    await toastText(p, 'Не удалось обновить MoreCompany. Не удалось скачать MoreCompany: соединение прервано');
    const installs = (await calls(p)).filter((c) => c.method === 'Install').map((c) => c.args[1]);
    assert(installs.join() === 'Kovrik-MoreCompany', `installs after the failure: ${installs}`);
    assert((await p.locator('.ibar-upd span').first().textContent()) === 'Доступны обновления: 2', 'both updates still offered');
    await shot(p, `update-failed-${tag}`);
    assert(broken.problems.length === 0, broken.problems.join('\n'));
  });
  await broken.page.close();

  const prof = await openPage(size, { offer: false, stepMs: 20 });
  await check(`${tag}: a profile code of another manager lists unknown and missing mods, installs past a failure, asks about configs`, async () => {
    const { page: p } = prof;
    await p.waitForFunction(() => document.querySelectorAll('.card').length === 60, null, { timeout: 10000 });
    await p.getByRole('tab', { name: /Установлено/ }).click();
    await p.getByRole('button', { name: 'Установить по коду' }).click();
    const dialog = p.getByRole('dialog', { name: 'Установить по коду' });
    await dialog.locator('textarea').fill('Вот мой профиль: 0196DE8B-396D-DE01-5F61-6E729BCE98AF.');
    await dialog.locator('.code-list li').nth(3).waitFor();
    const rows = await dialog.locator('.code-list li').allTextContents();
    assert(
      rows.join('|') ===
        'MoreCompanyУстановлен|LateEmotesБудет установлен|Stranger-FarAwayModнет в каталоге Дравны|Gone-DeletedModне найден',
      `rows: ${rows}`,
    );
    assert(/Версии из профиля не закрепляются/.test(await dialog.textContent()), 'the versions line');
    const before = (await calls(p)).map((c) => c.method);
    assert(!before.includes('Install') && !before.includes('ApplyProfileConfigs'), 'nothing written before the yes');
    await p.waitForTimeout(400);
    await shot(p, `profile-list-${tag}`);
    await dialog.getByRole('button', { name: 'Установить всё' }).click();
    await toastText(p, 'Установлен 1 мод. Не удалось: Stranger-FarAwayMod (Пакет Stranger-FarAwayMod: не найден в репозитории)', 20000);
    const installs = (await calls(p)).filter((c) => c.method === 'Install').map((c) => c.args[1]);
    assert(installs.join() === 'Mirelle-LateEmotes,Stranger-FarAwayMod', `installs: ${installs}`);
    await dialog.getByText('Настройки из профиля: 2 файла — заменить мои?').waitFor();
    await shot(p, `profile-configs-${tag}`);
    await dialog.getByRole('button', { name: 'Заменить' }).click();
    await dialog.waitFor({ state: 'detached' });
    await toastText(p, 'Заменено 2 файла настроек, старые сохранены рядом (.bak-)');
    const apply = (await calls(p)).find((c) => c.method === 'ApplyProfileConfigs');
    assert(apply?.args[1] === '0196de8b-396d-de01-5f61-6e729bce98af', `apply: ${JSON.stringify(apply)}`);
    assert(prof.problems.length === 0, prof.problems.join('\n'));
  });
  await prof.page.close();

  const modsErr = await openPage(size, { failMods: 2 });
  await check(`${tag}: a failed mod list shows an error with retry, and a click on the game retries too`, async () => {
    const { page: p } = modsErr;
    const retry = p.locator('.content').getByRole('button', { name: 'Попробовать снова' });
    await retry.waitFor();
    const text = await p.textContent('.content .error-text');
    assert(text === 'Нет связи с dravna.ru: превышено время ожидания ответа', `error text: ${text}`);
    assert((await p.locator('.tools').count()) === 0, 'no tool row with zero counts above the error');
    assert((await p.getByText('Ничего не нашлось.').count()) === 0, 'the failure must not look like an empty catalogue');
    await p.waitForTimeout(400);
    await shot(p, `mods-error-${tag}`);
    await retry.click();
    await p.locator('.content .error-text').waitFor();
    await p.locator('.game.current').click();
    await p.waitForFunction(() => document.querySelectorAll('.card').length === 60, null, { timeout: 10000 });
    const mods = (await calls(p)).filter((c) => c.method === 'Mods').length;
    assert(mods === 3, `Mods called ${mods} times`);
    assert(modsErr.problems.length === 0, modsErr.problems.join('\n'));
  });
  await modsErr.page.close();

  const err = await openPage(size, { failGames: 1 });
  await check(`${tag}: a failed catalogue load shows the error screen, and retry recovers`, async () => {
    await err.page.getByRole('button', { name: 'Попробовать снова' }).waitFor();
    const text = await err.page.textContent('.error-text');
    assert(text === 'Нет связи с dravna.ru: превышено время ожидания ответа', `error text: ${text}`);
    await shot(err.page, `error-${tag}`);
    await err.page.getByRole('button', { name: 'Попробовать снова' }).click();
    await err.page.waitForFunction(() => document.querySelectorAll('.card').length > 0, null, { timeout: 10000 });
    assert(err.problems.length === 0, err.problems.join('\n'));
  });
  await err.page.close();

  const rep = await openPage(size, { lastGame: 'lethal-company', report: true });
  await check(`${tag}: the last run's notice explains each failed mod and copies the help text`, async () => {
    const { page: p } = rep;
    const notice = p.getByRole('region', { name: 'Последний запуск игры' });
    await notice.waitFor();
    const title = await notice.locator('.report-title').textContent();
    assert(title === 'При последнем запуске 2 мода не загрузились', `title: ${title}`);
    const items = await notice.locator('.report-list li .report-text').allTextContents();
    assert(items[0] === 'LethalLib не загрузился: нужна библиотека ShipLib 2.0 или новее', `first: ${items[0]}`);
    assert(items[1] === 'MoreCompany упал при запуске — обновите мод или выключите его', `second: ${items[1]}`);
    // ShipLib is installed at 1.4.0 here, so the fitting action is an update; MoreCompany has one waiting.
    const buttons = await notice.locator('.report-list li').nth(0).getByRole('button').allTextContents();
    assert(buttons.join() === 'Обновить', `first item's buttons: ${buttons}`);
    const own = await notice.locator('.report-list li').nth(1).getByRole('button').allTextContents();
    assert(own.join() === 'Обновить,Выключить', `second item's buttons: ${own}`);
    assert(await notice.getByRole('button', { name: 'Включить подробный журнал' }).isVisible(), 'the WriteUnityLog offer');
    await shot(p, `report-notice-${tag}`);

    await browser.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.url });
    await notice.getByRole('button', { name: 'Скопировать сведения для помощи' }).click();
    await toastText(p, 'Сведения скопированы — вставьте их в чат поддержки');
    const copied = await p.evaluate(() => navigator.clipboard.readText());
    for (const part of ['Игра: Lethal Company', 'Дравна: 0.1.0', 'BepInEx: 5.4.2100', '- Kovrik-MoreCompany 0.9.1',
      '- LethalLib не загрузился: нужна библиотека ShipLib 2.0 или новее [evaisa.lethallib]',
      'Журнал, последние строки (7):', 'MoreCompany.Plugin.Awake () loading ~/.config/morecompany.json'])
      assert(copied.includes(part), `the help text lacks «${part}»:\n${copied}`);
    assert(!copied.includes('Program Files'), 'the game folder is in the help text');

    await notice.getByRole('button', { name: 'Скрыть' }).click();
    await notice.waitFor({ state: 'detached' });
    assert(rep.problems.length === 0, rep.problems.join('\n'));
  });
  await rep.page.close();
}

const cfgPage = await openPage({ width: 1280, height: 820 });
await check('settings: a switch, a number and an enum are saved, and the file changes only there', async () => {
  const { page: p } = cfgPage;
  const file = 'BepInEx/config/me.kovrik.morecompany.cfg';
  const before = await p.evaluate((f) => window.__dravnaMock.configText(f), file);
  await p.waitForFunction(() => document.querySelectorAll('.card').length > 0, null, { timeout: 10000 });
  await p.getByRole('tab', { name: /Установлено/ }).click();
  await p.getByRole('button', { name: 'Подробнее о MoreCompany', exact: true }).click();
  await p.getByRole('dialog', { name: 'MoreCompany', exact: true }).getByRole('button', { name: 'Настройки', exact: true }).click();
  const editor = p.getByRole('dialog', { name: 'Настройки модов' });
  await editor.locator('.cfg-entry').first().waitFor();
  assert((await editor.locator('.cfg-desc').first().textContent()) === 'Максимум игроков в лобби.', 'description as help text');

  await editor.getByRole('switch', { name: 'Cosmetics' }).click();
  const players = editor.getByRole('textbox', { name: 'Max Players', exact: true });
  await players.fill('60');
  const bad = await editor.locator('.cfg-bad').textContent();
  assert(bad === 'Нужно целое число от 1 до 50', `range hint: ${bad}`);
  await players.fill('12');
  await editor.getByRole('combobox', { name: 'Settings Owner' }).selectOption('Everyone');
  const voice = editor.locator('.cfg-entry', { hasText: 'Voice Volume' });
  await voice.getByRole('button', { name: 'По умолчанию' }).click();
  assert((await voice.getByRole('textbox').inputValue()) === '1', 'reset to the default');

  await editor.getByRole('searchbox', { name: 'Поиск по настройкам' }).fill('ГОЛОС');
  const keys = await editor.locator('.cfg-key').allTextContents();
  assert(keys.join() === 'Voice Volume', `search over descriptions: ${keys}`);
  await editor.getByRole('searchbox', { name: 'Поиск по настройкам' }).fill('');

  await editor.getByRole('button', { name: 'Сохранить' }).click();
  await p.waitForFunction(() => document.querySelector('.cfg-note')?.textContent === 'Настройки сохранены');
  const sent = (await calls(p)).filter((c) => c.method === 'SetConfig');
  assert(sent.length === 1 && sent[0].args[2].length === 4, `changes sent: ${JSON.stringify(sent.map((c) => c.args[2]))}`);
  const after = await p.evaluate((f) => window.__dravnaMock.configText(f), file);
  const expected = before
    .replace('Max Players = 8\r\n', 'Max Players = 12\r\n')
    .replace('Cosmetics = true\r\n', 'Cosmetics = false\r\n')
    .replace('Settings Owner = Host\r\n', 'Settings Owner = Everyone\r\n')
    .replace('Voice Volume = 1.2\r\n', 'Voice Volume = 1\r\n');
  assert(expected !== before && after === expected, `saved file:\n${after}`);
  await shot(p, 'settings-1280x820');
  await p.keyboard.press('Escape');
  await editor.waitFor({ state: 'detached' });
  assert((await p.getByRole('dialog', { name: 'MoreCompany', exact: true }).count()) === 1, 'Escape closes the editor only');
  assert(cfgPage.problems.length === 0, cfgPage.problems.join('\n'));
});

await check('settings: a file of thousands of entries draws only what is visible', async () => {
  const { page: p } = cfgPage;
  await p.keyboard.press('Escape');
  await p.getByRole('button', { name: 'Настройки модов' }).click();
  const editor = p.getByRole('dialog', { name: 'Настройки модов' });
  const files = await editor.getByRole('combobox', { name: 'Файл настроек' }).locator('option').allTextContents();
  assert(files[0] === 'Настройки BepInEx' && files.length === 3, `files: ${files}`);
  await editor.getByRole('combobox', { name: 'Файл настроек' }).selectOption({ label: 'ShipLib 1.4.0' });
  await editor.getByText('Item 0 Price', { exact: true }).waitFor();
  const drawn = await editor.locator('.cfg-entry').count();
  assert(drawn > 3 && drawn < 60, `entries drawn of 3000: ${drawn}`);
  await editor.locator('.cfg-list').evaluate((el) => el.scrollTo(0, el.scrollHeight));
  await editor.getByText('Item 2999 Price', { exact: true }).waitFor();
  assert((await editor.locator('.cfg-entry').count()) < 60, 'still only the visible rows after scrolling');
  assert(cfgPage.problems.length === 0, cfgPage.problems.join('\n'));
});
await cfgPage.page.close();

await browser.close();
await server.close();
rmSync(profile, { recursive: true, force: true });
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
