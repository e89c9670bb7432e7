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
const SCRIPT_BUDGET = 89000;
const STYLE_BUDGET = 25500;
const ACCENT = 'rgb(184, 245, 61)';

let passed = 0;
let failed = 0;

// Every check opens a page of its own and closes it, pass or fail, so one
// failure leaves nothing behind (an open dialog, a half-done install) for the
// next. Pages wait for the first cards unless `ready` is false (error screens).
// `DRAVNA_CHECK=<regex>` runs only the checks whose name matches it.
async function check(name, open, fn) {
  if (!fn) [open, fn] = [null, open];
  if (process.env.DRAVNA_CHECK && !new RegExp(process.env.DRAVNA_CHECK).test(name)) return;
  const session = open && (await openPage(open.size, open.options));
  try {
    if (open && open.ready !== false) await cardsShown(session.page);
    await fn(session);
    // After every check: no console error and no request that leaves the machine.
    if (session) assert(session.problems.length === 0, session.problems.join('\n'));
    passed++;
    console.log(`ok - ${name}`);
  } catch (err) {
    failed++;
    console.log(`not ok - ${name}\n  ${String(err?.stack ?? err).split('\n').slice(0, 4).join('\n  ')}`);
    if (session) await session.page.screenshot({ path: join(ARTIFACTS, `failed-${name.replace(/[^\w-]+/g, '_').slice(0, 80)}.png`) }).catch(() => {});
  } finally {
    await session?.page.close();
  }
}

const cardsShown = (page) =>
  page.waitForFunction(() => document.querySelectorAll('.card').length === 60, null, { timeout: 10000 });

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

// The entry script is the one index.html loads; rarely opened dialogs come in chunks of their own.
const entry = scripts.find((f) => readFileSync(join(DIST, 'index.html'), 'utf8').includes(`assets/${f}`));
const LATER = ['ConfigEditor', 'ImportDialog'];

await check('dist holds the entry script, the later chunks, one style sheet and the eight font files', () => {
  assert(entry && scripts.length === 1 + LATER.length, `scripts: ${scripts}`);
  for (const l of LATER) assert(scripts.some((f) => f.startsWith(`${l}-`)), `missing chunk ${l}: ${scripts}`);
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

const scriptSize = statSync(join(DIST, 'assets', entry)).size;
const styleSize = statSync(join(DIST, 'assets', styles[0])).size;
console.log(`# entry script ${entry}: ${scriptSize} bytes (budget ${SCRIPT_BUDGET})`);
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

// The window script the shells put in the page, with its edge width filled in.
const WINDOW_SCRIPT = readFileSync(join(ROOT, '../page/window_drag.js'), 'utf8').replace('DRAVNA_EDGE', '6');
const calls = (page) => page.evaluate(() => window.__dravnaMock.calls.map((c) => ({ method: c.method, args: c.args })));
// Run through the debugging channel: the page's script-src 'self' refuses it inline.
const AXE = readFileSync(join(ROOT, 'node_modules/axe-core/axe.min.js'), 'utf8');

// Every screen the checks photograph is also checked by axe-core: a rule it
// breaks fails the check, with the rule and the elements that break it.
async function shot(page, name) {
  await page.screenshot({ path: join(ARTIFACTS, `${name}.png`) });
  if (!(await page.evaluate(() => 'axe' in window))) await page.evaluate(AXE);
  const violations = await page.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ['violations'] });
    return result.violations.map((v) => `${v.id} (${v.help}): ${v.nodes.map((n) => n.target.join(' ')).slice(0, 4).join(', ')}`);
  });
  assert(violations.length === 0, `axe on ${name}:\n  ${violations.join('\n  ')}`);
}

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
  const main = { size, options: {} };

  await check(`${tag}: main screen shows the last game with its first page of mods`, main, async ({ page }) => {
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

  await check(`${tag}: small secondary texts reach a contrast of 4.5:1`, main, async ({ page }) => {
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

  await check(`${tag}: the paging marker adds the 61st card when scrolled into view`, main, async ({ page }) => {
    assert((await page.locator('.more').count()) === 1, 'marker missing');
    await page.evaluate(() => {
      const c = document.querySelector('.content');
      c.scrollTop = c.scrollHeight;
    });
    await page.waitForFunction(() => document.querySelectorAll('.card').length === 61, null, { timeout: 5000 });
    assert((await page.locator('.more').count()) === 0, 'marker should go once everything is drawn');
    await page.evaluate(() => document.querySelector('.content').scrollTo(0, 0));
  });

  await check(`${tag}: keyboard focus shows the accent outline`, main, async ({ page }) => {
    await page.locator('.game-search input').focus();
    await page.keyboard.press('Tab');
    const ring = await page.evaluate(() => {
      const s = getComputedStyle(document.activeElement);
      return [document.activeElement.className, s.outlineStyle, s.outlineWidth, s.outlineColor, s.outlineOffset];
    });
    assert(ring[0].includes('game'), `focus went to ${ring[0]}`);
    assert(ring.slice(1).join() === `solid,2px,${ACCENT},2px`, `outline: ${ring}`);
  });

  await check(`${tag}: game search, unsupported game and the empty installed tab`, main, async ({ page }) => {
    const search = page.locator('.game-search input');
    await search.fill('zzz');
    await page.getByText('Ничего не нашлось', { exact: true }).waitFor();
    assert((await page.locator('.hl.on').count()) === 0, 'highlight hides when its game is filtered out');
    await search.fill('');
    await page.locator('.hl.on:not(.glide)').waitFor();
    const toolsWidth = (await page.locator('.tools').boundingBox()).width;
    await page.locator('.game', { hasText: 'PEAK' }).click();
    await page.getByText('Дравна пока не умеет устанавливать моды для этой игры').waitFor();
    await shot(page, `unsupported-${tag}`);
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
    await page.getByText('Здесь появятся моды, которые вы установите через Дравну.', { exact: false }).waitFor();
    await shot(page, `installed-empty-${tag}`);
    const urls = (await calls(page)).filter((c) => c.method === 'OpenURL').map((c) => c.args[0]);
    assert(urls.join() === 'https://dravna.ru/peak/kak-ustanovit-mody/', `OpenURL: ${urls}`);
    await page.locator('.game', { hasText: 'Lethal Company' }).click();
    await page.waitForFunction(() => document.querySelectorAll('.card').length === 60);
    assert((await page.locator('.hero-note').count()) === 0, 'no Proton note for a game that is ready');
  });

  await check(`${tag}: the highlight band sits on the current game in every group, scrolled and filtered`, main, async ({ page }) => {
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

  await check(`${tag}: keyboard: focused cards clear the tool row, Escape closes the details and focus returns`, main, async ({ page }) => {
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

  await check(`${tag}: details panel shows facts, screenshots and dependencies`, main, async ({ page }) => {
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

  // Cover images carry the size they are shown at, so the page lays out before they come; they decode
  // apart from the main thread, and cards off screen load theirs only when scrolled near.
  await check(`${tag}: cover images carry their shown size, decode apart, and cards load theirs lazily`, main, async ({ page }) => {
    const images = (selector) =>
      page.$$eval(selector, (list) =>
        list.map((img) => ({
          attrs: ['width', 'height', 'decoding', 'loading'].map((a) => img.getAttribute(a)).join(),
          shown: `${img.clientWidth},${img.clientHeight}`,
        })));
    const cards = await images('.card .slot img');
    assert(cards.length > 40, `card icons: ${cards.length}`);
    for (const c of cards) assert(c.attrs === `${c.shown},async,lazy`, `card icon ${c.attrs} shown at ${c.shown}`);
    const tiles = await images('.game-tile img');
    assert(tiles.length > 0, 'game covers');
    for (const t of tiles) assert(t.attrs === `${t.shown},async,`, `game cover ${t.attrs} shown at ${t.shown}`);
    await page.getByRole('button', { name: 'Подробнее о LateEmotes', exact: true }).click();
    await page.getByRole('dialog', { name: 'LateEmotes', exact: true }).waitFor();
    const [panel] = await images('.d-slot img');
    assert(panel && panel.attrs === `${panel.shown},async,`, `panel icon ${panel?.attrs} shown at ${panel?.shown}`);
  });

  await check(`${tag}: install with the offer: dialog, progress, message, then the browser download`, main, async ({ page }) => {
    await page.getByRole('button', { name: 'Подробнее о LateEmotes', exact: true }).click();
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
    await dialog.getByRole('button', { name: 'Продолжить' }).click();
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
      () => /^LateEmotes установлен( вместе с \d+ зависимост(ью|ями))?$/.test(document.querySelector('.toast.msg')?.textContent),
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

  const loading = { size, options: { delayMs: 60000 }, ready: false };
  await check(`${tag}: the loading screen is the page's main region with its heading`, loading, async ({ page }) => {
    const head = page.getByRole('main').getByRole('heading', { level: 1, name: 'Загружаю каталог…' });
    await head.waitFor();
    await shot(page, `loading-${tag}`);
  });

  const noGames = { size, options: { empty: 'games' }, ready: false };
  await check(`${tag}: an empty game list says so and offers «Обновить»`, noGames, async ({ page }) => {
    await page.getByRole('heading', { level: 1, name: 'Список игр пуст' }).waitFor();
    await shot(page, `no-games-${tag}`);
    await page.getByRole('button', { name: 'Обновить' }).click();
    await page.getByRole('heading', { level: 1, name: 'Список игр пуст' }).waitFor();
    const asked = (await calls(page)).filter((c) => c.method === 'Games').length;
    assert(asked === 2, `Games asked ${asked} times`);
  });

  const noMods = { size, options: { empty: 'mods' }, ready: false };
  await check(`${tag}: an empty catalogue does not read like a failed search and offers «Обновить»`, noMods, async ({ page }) => {
    const note = page.getByText('В каталоге пока нет модов для этой игры. Загляните позже или обновите список.');
    await note.waitFor();
    assert((await page.getByText('Ничего не нашлось').count()) === 0, 'reads like a search that found nothing');
    await shot(page, `no-mods-${tag}`);
    await page.locator('.content').getByRole('button', { name: 'Обновить' }).click();
    await note.waitFor();
    const asked = (await calls(page)).filter((c) => c.method === 'Mods').length;
    assert(asked === 2, `Mods asked ${asked} times`);
  });

  // A long install (5 s a step) keeps the run going while the window's buttons are tried.
  const slow = { size, options: { offer: false, stepMs: 5000 } };
  await check(`${tag}: close buttons are named apart, focus stays in the panel, quitting mid-install asks first`, slow, async ({ page }) => {
    assert((await page.getByRole('button', { name: 'Закрыть', exact: true }).count()) === 0, 'a bare «Закрыть»');
    await page.getByRole('button', { name: 'Подробнее о LateEmotes', exact: true }).click();
    const panel = page.getByRole('dialog', { name: 'LateEmotes', exact: true });
    await panel.getByRole('button', { name: 'Закрыть описание' }).waitFor();
    await panel.getByRole('button', { name: 'Установить' }).focus();
    await page.keyboard.press('Enter');
    await page.getByRole('progressbar').waitFor();
    // The pressed button is disabled for the run: focus stays in the panel, not on the page body.
    await page.waitForFunction(() => document.activeElement?.getAttribute('aria-label') === 'Закрыть описание');
    await page.getByRole('button', { name: 'Закрыть Дравну' }).click();
    const question = page.getByRole('dialog', { name: 'Закрыть Дравну?' });
    await question.waitFor();
    await shot(page, `quit-question-${tag}`);
    await question.getByRole('button', { name: 'Отмена' }).click();
    await question.waitFor({ state: 'detached' });
    assert(!(await calls(page)).some((c) => c.method === 'Quit'), 'quit without the yes');
    await page.getByRole('button', { name: 'Закрыть Дравну' }).click();
    await question.getByRole('button', { name: 'Закрыть', exact: true }).click();
    await page.waitForFunction(() => window.__dravnaMock.calls.some((c) => c.method === 'Quit'));
  });

  await check(`${tag}: the maximise button reads «Восстановить» while the window script reports it maximised`, main, async ({ page }) => {
    await page.evaluate(WINDOW_SCRIPT);
    await page.evaluate(() => window.__dravnaWindow.setResizable(false));
    await page.getByRole('button', { name: 'Восстановить' }).waitFor();
    await page.evaluate(() => window.__dravnaWindow.setResizable(true));
    await page.getByRole('button', { name: 'Развернуть' }).waitFor();
  });

  await check(`${tag}: tabs take arrow keys, marks and dots have names`, main, async ({ page }) => {
    assert((await page.getByRole('img', { name: 'Игра установлена' }).count()) >= 1, 'found dot without a name');
    assert((await page.getByRole('img', { name: /^Установлен, версия / }).count()) >= 1, 'installed mark without a name');
    await page.getByRole('tab', { name: /Каталог/ }).focus();
    await page.keyboard.press('ArrowRight');
    const installed = page.getByRole('tab', { name: /Установлено/ });
    await page.getByRole('tabpanel', { name: /Установлено/ }).getByRole('button', { name: 'Поделиться списком' }).waitFor();
    assert(await installed.evaluate((el) => el === document.activeElement && el.getAttribute('aria-selected') === 'true'),
      'the arrow moved neither focus nor selection');
    await page.keyboard.press('ArrowLeft');
    await page.getByRole('tabpanel', { name: /Каталог/ }).waitFor();
    await shot(page, `tabs-${tag}`);
  });

  const failing = { size, options: { offer: false, stepMs: 60, failInstall: 'Kovrik-MoreCompany' } };
  await check(`${tag}: focus waits on the tab while «Обновить всё» runs and comes back after`, failing, async ({ page }) => {
    await page.getByRole('tab', { name: /Установлено/ }).click();
    const all = page.getByRole('button', { name: 'Обновить всё' });
    await all.focus();
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.activeElement?.classList.contains('tab'));
    // MoreCompany fails, so «Обновить всё» is still there when the run ends.
    await page.waitForFunction(() => /Не удалось обновить MoreCompany/.test(document.querySelector('.toast.msg')?.textContent ?? ''),
      null, { timeout: 20000 });
    await page.waitForFunction(() => document.activeElement?.textContent === 'Обновить всё');
  });

  await check(`${tag}: layout: search box, toasts and a long game name keep to their places`, {
    size, options: { offer: false, firstName: 'The Very Long Name Of A Game That Goes On And On: Definitive Extended Edition' },
  }, async ({ page }) => {
    const box = await page.evaluate(() => {
      const r = (sel) => document.querySelector(sel).getBoundingClientRect();
      const title = document.querySelector('.hero-title');
      return {
        search: r('.mod-search').right, tools: r('.tools').right, hero: r('.hero').height,
        lines: Math.round(title.getBoundingClientRect().height / parseFloat(getComputedStyle(title).lineHeight)),
        full: title.title,
      };
    });
    assert(box.search <= box.tools + 0.5, `the search box sticks out: ${box.search} > ${box.tools}`);
    assert(box.lines <= 2, `the game name takes ${box.lines} lines`);
    assert(box.full.startsWith('The Very Long Name'), 'the whole name is in the tooltip');
    assert(box.hero <= size.height * 0.45, `the hero takes ${box.hero} of ${size.height}`);
    await page.getByRole('tab', { name: /Установлено/ }).click();
    await page.getByRole('button', { name: 'Поделиться списком' }).click();
    await page.locator('.toast.msg').waitFor();
    const [toast, sidebar] = await page.evaluate(() =>
      ['.toast.msg', '.sidebar'].map((sel) => document.querySelector(sel).getBoundingClientRect().toJSON()));
    assert(toast.left >= sidebar.right, `the toast covers the game list: ${toast.left} < ${sidebar.right}`);
    await shot(page, `long-name-${tag}`);
    await page.getByRole('button', { name: 'Установить по коду' }).click();
    await page.getByRole('dialog', { name: 'Установить по коду' }).waitFor();
    // The text's own box (a range over it), not the element's with its padding.
    const [kicker, x] = await page.evaluate(() => {
      const text = document.createRange();
      text.selectNodeContents(document.querySelector('.dlg .kicker'));
      return [text.getBoundingClientRect().toJSON(), document.querySelector('.dlg .dlg-x').getBoundingClientRect().toJSON()];
    });
    assert(kicker.right <= x.left || kicker.top >= x.bottom, `the game name runs under the ×: ${JSON.stringify([kicker, x])}`);
  });

  await check(`${tag}: a long list in the import dialog scrolls once and keeps «Установить всё» in sight`, main, async ({ page }) => {
    await page.getByRole('tab', { name: /Установлено/ }).click();
    await page.getByRole('button', { name: 'Установить по коду' }).click();
    const dialog = page.getByRole('dialog', { name: 'Установить по коду' });
    const names = Array.from({ length: 40 }, (_, i) => `Author${i}-Some_Really_Long_Mod_Name_Number_${i}_Extended`);
    await dialog.locator('textarea').fill(shareCode(['lethal-company', ...names]));
    await dialog.locator('.code-list li').nth(39).waitFor({ state: 'attached' });
    const got = await page.evaluate(() => {
      const dlg = document.querySelector('.dlg');
      const list = dlg.querySelector('.code-list');
      const button = [...dlg.querySelectorAll('button')].find((b) => b.textContent === 'Установить всё').getBoundingClientRect();
      const name = list.querySelector('.code-name');
      return {
        dialogScrolls: dlg.scrollHeight > dlg.clientHeight + 1,
        listScrolls: list.scrollHeight > list.clientHeight + 1,
        buttonInside: button.bottom <= Math.min(window.innerHeight, dlg.getBoundingClientRect().bottom),
        tooltip: name.title === name.textContent,
      };
    });
    assert(!got.dialogScrolls && got.listScrolls, `scroll areas: ${JSON.stringify(got)}`);
    assert(got.buttonInside, '«Установить всё» is out of sight');
    assert(got.tooltip, 'a cut name has no tooltip');
    await shot(page, `import-long-${tag}`);
  });

  const upd = { size, options: { offer: false, stepMs: 120 } };
  await check(`${tag}: only a return to the window looks for updates again`, upd, async ({ page: p }) => {
    await p.locator('.card').first().waitFor();
    const asked = async (method = 'Updates') => (await calls(p)).filter((c) => c.method === method).length;
    await p.waitForFunction(() => window.__dravnaMock.calls.some((c) => c.method === 'Updates'));
    const before = await asked();
    const foundBefore = await asked('FoundGames');
    // A focus with no leave before it is the window's first, not a return.
    await p.evaluate(() => window.dispatchEvent(new Event('focus')));
    await p.waitForTimeout(300);
    assert((await asked()) === before, 'a first focus asks nothing');
    assert((await asked('FoundGames')) === foundBefore, 'a first focus runs the start-up calls again');
    await p.evaluate(() => {
      window.dispatchEvent(new Event('blur'));
      window.dispatchEvent(new Event('focus'));
    });
    await p.waitForFunction((n) => window.__dravnaMock.calls.filter((c) => c.method === 'Updates').length === n + 1, before);
    assert((await asked('FoundGames')) > foundBefore, 'a return does not look for the games again');
  });
  await check(`${tag}: update marks on cards, in the details panel and on the installed tab`, upd, async ({ page: p }) => {
    const more = p.locator('.card', { hasText: 'MoreCompany' });
    await more.locator('.upd').waitFor({ timeout: 10000 });
    assert((await more.locator('.upd').getAttribute('aria-label')) === 'Обновить до 1.0.0: MoreCompany', 'card action label');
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

  await check(`${tag}: «Обновить всё» installs one mod after another and names every mod it updated`, upd, async ({ page: p }) => {
    await p.getByRole('tab', { name: /Установлено/ }).click();
    await p.getByRole('button', { name: 'Обновить всё' }).click();
    await p.locator('.toast .p-track').waitFor();
    await shot(p, `update-all-progress-${tag}`);
    // ConfigSync came with SilentVision's Install: named too.
    await toastText(p, 'Обновлено 2 мода: MoreCompany, ConfigSync');
    const log = await calls(p);
    const installs = log.filter((c) => c.method === 'Install').map((c) => c.args[1]);
    assert(installs.join() === 'Kovrik-MoreCompany,Mirelle-SilentVision', `installs: ${installs}`);
    const last = log.map((c) => c.method).lastIndexOf('Install');
    assert(log.slice(last).some((c) => c.method === 'Updates'), 'Updates asked again after the run');
    await p.locator('.ibar-upd').waitFor({ state: 'detached' });
    assert((await p.locator('.upd').count()) === 0, 'no update marks left');
    await shot(p, `update-all-done-${tag}`);
  });

  await check(`${tag}: «Поделиться списком» copies the code, or shows it where the clipboard is refused`, upd, async ({ page: p }) => {
    await p.getByRole('tab', { name: /Установлено/ }).click();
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

  await check(`${tag}: «Установить по коду» refuses damaged codes and installs the missing mods`, upd, async ({ page: p }) => {
    await p.getByRole('tab', { name: /Установлено/ }).click();
    await p.getByRole('button', { name: 'Установить по коду' }).click();
    const dialog = p.getByRole('dialog', { name: 'Установить по коду' });
    const field = dialog.locator('textarea');
    const error = dialog.locator('.code-error');
    const install = dialog.getByRole('button', { name: 'Установить всё' });
    const good = shareCode(['lethal-company', 'Kovrik-MoreCompany', 'Mirelle-LateEmotes', 'notsoswift-ShipInventory']);
    for (const [code, want] of [
      [good.slice(0, -6), 'Код повреждён или скопирован не полностью — попросите прислать его ещё раз.'],
      ['https://thunderstore.io/c/lethal-company/', 'Это не код списка модов. Код начинается с DRV1-.'],
      [shareCode(['valheim', 'Kovrik-MoreCompany']), 'Это код для игры Valheim. Выберите её в списке слева и вставьте код там.'],
      [shareCode(['lethal-company', 'Kovrik-MoreCompany', 'x/../../y']), 'В коде есть неверное имя мода «\u2068x/../../y\u2069» — такой код Дравна не примет.'],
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
  });

  await check(`${tag}: from «Каталог», a code in a sentence with a mod the repository lacks installs the rest`, upd, async ({ page: p }) => {
    await p.getByRole('tab', { name: /Каталог/ }).click();
    await p.getByRole('button', { name: 'Установить по коду' }).click();
    const dialog = p.getByRole('dialog', { name: 'Установить по коду' });
    await dialog.locator('textarea').fill(`Держи: «${shareCode(['lethal-company', 'Nobody-NoSuchMod', 'Badger-BetterTerminal'])}».`);
    await dialog.locator('.code-list li').nth(1).waitFor();
    const rows = await dialog.locator('.code-list li').allTextContents();
    assert(rows.join('|') === 'Nobody-NoSuchModБудет установлен, нет в каталоге этой игры|BetterTerminalБудет установлен', `rows: ${rows}`);
    await dialog.getByRole('button', { name: 'Установить всё' }).click();
    await toastText(p, 'Установлен 1 мод. Не удалось установить Nobody-NoSuchMod: такого мода нет в репозитории', 20000);
    const installs = (await calls(p)).filter((c) => c.method === 'Install').map((c) => c.args[1]);
    assert(installs.slice(-2).join() === 'Nobody-NoSuchMod,Badger-BetterTerminal', `installs: ${installs}`);
  });

  await check(`${tag}: the details panel's «Установить» is disabled while another mod installs`, upd, async ({ page: p }) => {
    await p.locator('.card .get').nth(1).waitFor();
    // Both clicks in one go, so the panel opens well within the install.
    await p.evaluate(() => {
      const free = [...document.querySelectorAll('.card')].filter((c) => c.querySelector('.get'));
      free[0].querySelector('.get').click();
      free[1].querySelector('.card-open').click();
    });
    await p.waitForFunction(() => document.querySelector('.details .d-main') && document.querySelector('.toast .p-track'));
    const state = await p.evaluate(() => ({
      running: !!document.querySelector('.toast .p-track'),
      disabled: document.querySelector('.details .d-main').disabled,
    }));
    assert(state.running && state.disabled, `the panel offers no install while another one runs: ${JSON.stringify(state)}`);
    await p.locator('.toast .p-track').waitFor({ state: 'detached', timeout: 20000 });
    await p.waitForFunction(() => !document.querySelector('.details .d-main')?.disabled);
  });

  const sw = { size, options: { offer: false, stepMs: 60 } };
  await check(`${tag}: a mod's own switch, the warning before a needed library goes off, switched-off mods last`, sw, async ({ page: p }) => {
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
    const opacity = await p.locator('.card.off .slot').evaluate((el) => getComputedStyle(el).opacity);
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

  await check(`${tag}: the details panel shows the switch, what the mod needs and what needs it`, sw, async ({ page: p }) => {
    await p.getByRole('tab', { name: /Установлено/ }).click();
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

  await check(`${tag}: after a removal the page offers to remove the libraries nothing needs`, sw, async ({ page: p }) => {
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
  });

  // Valheim's loader is denikson-BepInExPack_Valheim: the game's own list names it, not a fixed name.
  const valheim = { size, options: { offer: false, valheim: true } };
  await check(`${tag}: the loader of a game whose loader has a name of its own has no switch and is no stray`, valheim, async ({ page: p }) => {
    await p.locator('.game', { hasText: 'Valheim' }).click();
    await p.waitForFunction(() => document.querySelector('.hero-title')?.textContent === 'Valheim' && document.querySelectorAll('.card').length > 0);
    await p.getByRole('tab', { name: /Установлено/ }).click();
    const names = await p.locator('.card .card-name').allTextContents();
    assert(names.slice().sort().join() === 'BepInExPack_Valheim,MoreCompany,ShipLib', `cards: ${names}`);
    assert((await p.locator('.card.plain').count()) === 0, 'the loader is shown as a package the catalogue lacks');
    const count = await p.locator('.tab.cur .tab-n').textContent();
    assert(Number(count) === names.length, `count ${count}, cards ${names}`);
    const switches = await p.locator('.card [role="switch"]').evaluateAll((els) => els.map((e) => e.getAttribute('aria-label')));
    assert(switches.sort().join() === 'Включён: MoreCompany,Включён: ShipLib', `switches: ${switches}`);
    await p.getByRole('button', { name: 'Подробнее о BepInExPack_Valheim', exact: true }).click();
    const panel = p.getByRole('dialog', { name: 'BepInExPack_Valheim', exact: true });
    await panel.getByText(/Установлен ·/).waitFor();
    assert((await panel.getByRole('switch').count()) === 0, 'a switch in the loader\'s details');
    await shot(p, `loader-own-name-${tag}`);
  });

  const broken = { size, options: { offer: false, stepMs: 60, failInstall: 'Kovrik-MoreCompany' } };
  await check(`${tag}: a failed update does not stop the run, and the end names it`, broken, async ({ page: p }) => {
    await p.waitForFunction(() => document.querySelectorAll('.card').length === 60, null, { timeout: 10000 });
    await p.getByRole('tab', { name: /Установлено/ }).click();
    await p.getByRole('button', { name: 'Обновить всё' }).click();
    await p.waitForFunction(
      () => /^ConfigSync обновлён до [\d.]+\. Не удалось обновить MoreCompany: не удалось скачать MoreCompany: соединение прервано$/
        .test(document.querySelector('.toast.msg')?.textContent ?? ''),
      null, { timeout: 15000 });
    const installs = (await calls(p)).filter((c) => c.method === 'Install').map((c) => c.args[1]);
    assert(installs.join() === 'Kovrik-MoreCompany,Mirelle-SilentVision', `installs past the failure: ${installs}`);
    await p.waitForFunction(() => document.querySelector('.ibar-upd span')?.textContent === 'Доступны обновления: 1');
    await shot(p, `update-failed-${tag}`);
  });

  const prof = { size, options: { offer: false, stepMs: 20 } };
  await check(`${tag}: a profile code of another manager lists unknown and missing mods, installs past a failure, asks about configs`, prof, async ({ page: p }) => {
    await p.waitForFunction(() => document.querySelectorAll('.card').length === 60, null, { timeout: 10000 });
    await p.getByRole('tab', { name: /Установлено/ }).click();
    await p.getByRole('button', { name: 'Установить по коду' }).click();
    const dialog = p.getByRole('dialog', { name: 'Установить по коду' });
    await dialog.locator('textarea').fill('Вот мой профиль: 0196DE8B-396D-DE01-5F61-6E729BCE98AF.');
    await dialog.locator('.code-list li').nth(3).waitFor();
    const rows = await dialog.locator('.code-list li').allTextContents();
    assert(
      rows.join('|') ===
        'MoreCompanyУстановлен|LateEmotesБудет установлен|Stranger-FarAwayModнет в каталоге этой игры|Gone-DeletedModне найден',
      `rows: ${rows}`,
    );
    assert(/Версии из профиля не закрепляются/.test(await dialog.textContent()), 'the versions line');
    const before = (await calls(p)).map((c) => c.method);
    assert(!before.includes('Install') && !before.includes('ApplyProfileConfigs'), 'nothing written before the yes');
    await p.waitForTimeout(400);
    await shot(p, `profile-list-${tag}`);
    await dialog.getByRole('button', { name: 'Установить всё' }).click();
    await toastText(p, 'Установлен 1 мод. Не удалось: Stranger-FarAwayMod (Пакет Stranger-FarAwayMod: такого мода нет в репозитории)', 20000);
    const installs = (await calls(p)).filter((c) => c.method === 'Install').map((c) => c.args[1]);
    assert(installs.join() === 'Mirelle-LateEmotes,Stranger-FarAwayMod', `installs: ${installs}`);
    await dialog.getByText('Настройки из профиля: 2 файла — заменить мои?').waitFor();
    await shot(p, `profile-configs-${tag}`);
    await dialog.getByRole('button', { name: 'Заменить' }).click();
    await dialog.waitFor({ state: 'detached' });
    await toastText(p, 'Заменено 2 файла настроек, старые сохранены рядом (.bak-)');
    const apply = (await calls(p)).find((c) => c.method === 'ApplyProfileConfigs');
    assert(apply?.args[1] === '0196de8b-396d-de01-5f61-6e729bce98af', `apply: ${JSON.stringify(apply)}`);
  });

  const modsErr = { size, options: { failMods: 2 }, ready: false };
  await check(`${tag}: a failed mod list shows an error with retry, and a click on the game retries too`, modsErr, async ({ page: p }) => {
    const retry = p.locator('.content').getByRole('button', { name: 'Попробовать снова' });
    await retry.waitFor();
    const text = await p.textContent('.content .error-text');
    assert(text === 'Нет связи с dravna.ru: превышено время ожидания ответа', `error text: ${text}`);
    assert((await p.locator('.tools').count()) === 0, 'no tool row with zero counts above the error');
    assert((await p.getByText('Ничего не нашлось', { exact: true }).count()) === 0, 'the failure must not look like an empty catalogue');
    await p.waitForTimeout(400);
    await shot(p, `mods-error-${tag}`);
    await retry.click();
    await p.locator('.content .error-text').waitFor();
    await p.locator('.game.current').click();
    await p.waitForFunction(() => document.querySelectorAll('.card').length === 60, null, { timeout: 10000 });
    const mods = (await calls(p)).filter((c) => c.method === 'Mods').length;
    assert(mods === 3, `Mods called ${mods} times`);
  });

  const err = { size, options: { failGames: 1 }, ready: false };
  await check(`${tag}: a failed catalogue load shows the error screen, and retry recovers`, err, async ({ page }) => {
    await page.getByRole('button', { name: 'Попробовать снова' }).waitFor();
    const text = await page.textContent('.error-text');
    assert(text === 'Нет связи с dravna.ru: превышено время ожидания ответа', `error text: ${text}`);
    await shot(page, `error-${tag}`);
    await page.getByRole('button', { name: 'Попробовать снова' }).click();
    await page.waitForFunction(() => document.querySelectorAll('.card').length > 0, null, { timeout: 10000 });
  });

  const rep = { size, options: { lastGame: 'lethal-company', report: true } };
  await check(`${tag}: the last run's notice explains each failed mod and copies the help text`, rep, async ({ page: p }) => {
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

    // The offer changes the one value in BepInEx.cfg, through Config's time and SetConfig.
    const core = 'BepInEx/config/BepInEx.cfg';
    const coreBefore = await p.evaluate((f) => window.__dravnaMock.configText(f), core);
    await notice.getByRole('button', { name: 'Включить подробный журнал' }).click();
    await toastText(p, 'Подробный журнал включён — он заработает со следующего запуска');
    const coreAfter = await p.evaluate((f) => window.__dravnaMock.configText(f), core);
    assert(coreAfter === coreBefore.replace('WriteUnityLog = false\r\n', 'WriteUnityLog = true\r\n') && coreAfter !== coreBefore,
      `BepInEx.cfg after the offer:\n${coreAfter}`);
    assert((await notice.getByRole('button', { name: 'Включить подробный журнал' }).count()) === 0, 'the offer stays after it was taken');

    await notice.getByRole('button', { name: 'Скрыть' }).click();
    await notice.waitFor({ state: 'detached' });
  });
}

const cfgPage = { size: { width: 1280, height: 820 }, options: {} };
await check('window script: the browser\'s context menu opens only in text fields', cfgPage, async ({ page: p }) => {
  await p.evaluate(WINDOW_SCRIPT);
  // Whether a right click on each element keeps the browser's menu.
  const kept = await p.evaluate(() => {
    const made = {
      text: Object.assign(document.createElement('input'), { type: 'text' }),
      search: Object.assign(document.createElement('input'), { type: 'search' }),
      password: Object.assign(document.createElement('input'), { type: 'password' }),
      number: Object.assign(document.createElement('input'), { type: 'number' }),
      checkbox: Object.assign(document.createElement('input'), { type: 'checkbox' }),
      range: Object.assign(document.createElement('input'), { type: 'range' }),
      textarea: document.createElement('textarea'),
      editable: Object.assign(document.createElement('div'), { contentEditable: 'true' }),
      insideEditable: document.createElement('b'),
      button: document.createElement('button'),
      plain: document.createElement('p'),
    };
    made.editable.append(made.insideEditable);
    document.body.append(...Object.values(made).filter((el) => el !== made.insideEditable));
    const out = {};
    for (const [name, el] of Object.entries(made))
      out[name] = el.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2 }));
    out.card = document.querySelector('.card').dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true }));
    return out;
  });
  const expected = {
    text: true, search: true, password: true, number: true, checkbox: false, range: false, textarea: true,
    editable: true, insideEditable: true, button: false, plain: false, card: false,
  };
  assert(JSON.stringify(kept) === JSON.stringify(expected), `menu kept: ${JSON.stringify(kept)}`);
});

await check('settings: a switch, a number and an enum are saved, and the file changes only there', cfgPage, async ({ page: p }) => {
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
  const range = await editor.locator('.cfg-entry', { hasText: 'Max Players' }).locator('.cfg-num .cfg-type').textContent();
  assert(range === 'от 1 до 50', `the number field's range: ${range}`);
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
});

await check('settings: a file of thousands of entries draws only what is visible', cfgPage, async ({ page: p }) => {
  await p.getByRole('tab', { name: /Установлено/ }).click();
  await p.getByRole('button', { name: 'Настройки модов' }).click();
  const editor = p.getByRole('dialog', { name: 'Настройки модов' });
  // The editor loads later, then asks for its list of files: wait for it before reading.
  const options = editor.getByRole('combobox', { name: 'Файл настроек' }).locator('option');
  await options.nth(2).waitFor({ state: 'attached' });
  const files = await options.allTextContents();
  assert(files[0] === 'Настройки BepInEx' && files.length === 3, `files: ${files}`);
  await editor.getByRole('combobox', { name: 'Файл настроек' }).selectOption({ label: 'ShipLib 1.4.0' });
  await editor.getByText('Item 0 Price', { exact: true }).waitFor();
  const drawn = await editor.locator('.cfg-entry').count();
  assert(drawn > 3 && drawn < 60, `entries drawn of 3000: ${drawn}`);
  await editor.locator('.cfg-list').evaluate((el) => el.scrollTo(0, el.scrollHeight));
  await editor.getByText('Item 2999 Price', { exact: true }).waitFor();
  assert((await editor.locator('.cfg-entry').count()) < 60, 'still only the visible rows after scrolling');
});

const start = { size: { width: 1280, height: 820 }, options: { delayMs: 0 }, ready: false };
await check('start: the first fonts come preloaded, and the time to the painted notice is printed', start, async ({ page: p }) => {
  await p.waitForFunction(() => performance.getEntriesByName('dravna-painted').length === 1, null, { timeout: 10000 });
  const t = await p.evaluate(() => {
    const at = (name) => performance.getEntriesByName(name)[0]?.startTime ?? -1;
    const nav = performance.getEntriesByType('navigation')[0];
    const fonts = performance.getEntriesByType('resource').filter((r) => r.name.endsWith('.woff2'));
    return {
      html: nav.responseEnd, script: at('dravna-script'), rendered: at('dravna-rendered'), painted: at('dravna-painted'),
      fonts: fonts.map((f) => ({ name: f.name.split('/').pop().replace(/-normal-.*/, ''), end: f.responseEnd, by: f.initiatorType })),
    };
  });
  console.log(`# navigation → painted notice: page ${t.html.toFixed(0)} ms, script runs ${t.script.toFixed(0)} ms, ` +
    `first render ${t.rendered.toFixed(0)} ms, painted ${t.painted.toFixed(0)} ms; fonts ` +
    t.fonts.map((f) => `${f.name} ${f.end.toFixed(0)} ms (${f.by})`).join(', '));
  assert(t.html <= t.script && t.script <= t.rendered && t.rendered <= t.painted, `order: ${JSON.stringify(t)}`);
  const preloaded = t.fonts.filter((f) => f.by === 'link').map((f) => f.name).sort();
  assert(preloaded.join() === 'onest-cyrillic-400,unbounded-cyrillic-700', `preloaded fonts: ${preloaded}`);
});

// A catalogue of 5,000 mods with 300 installed. Times are the page's own
// (performance.now around the input, until the grid is rendered and laid out)
// and only printed: a loaded machine must not fail the run.
const big = {
  size: { width: 1280, height: 820 },
  options: { big: { mods: 5000, installed: 300 }, lastGame: 'dyson-sphere-program', delayMs: 0 },
  ready: false,
};
await check('5,000 mods: search, deep scrolling and the installed tab draw only what is in view', big, async ({ page: p }) => {
  await p.waitForFunction(() => document.querySelectorAll('.card').length === 60, null, { timeout: 20000 });
  assert((await p.textContent('.hero-title')) === 'Dyson Sphere Program', 'hero title');
  // Input to a laid-out grid: the render runs in a microtask, and so does the band's measure after it.
  const timed = (action) =>
    p.evaluate(async (what) => {
      const settle = async () => {
        for (let i = 0; i < 4; i++) await Promise.resolve();
        document.querySelector('.content').getBoundingClientRect();
      };
      const input = document.querySelector('input[aria-label="Поиск модов"]');
      const t0 = performance.now();
      if (what.tab) document.querySelector(`[role="tab"]:nth-child(${what.tab})`).click();
      else {
        input.value = what.text;
        input.dispatchEvent(new Event('input', { bubbles: true }));
      }
      await settle();
      return { ms: performance.now() - t0, cards: document.querySelectorAll('.card').length };
    }, action);
  const word = 'scanner 4';
  const keys = [];
  for (let i = 1; i <= word.length; i++) keys.push(await timed({ text: word.slice(0, i) }));
  for (let i = word.length - 1; i >= 0; i--) keys.push(await timed({ text: word.slice(0, i) }));
  const ms = keys.map((k) => k.ms).sort((a, b) => a - b);
  console.log(`# 5,000 mods, filter per keystroke (${keys.length} keys): median ${ms[ms.length >> 1].toFixed(1)} ms, max ${ms[ms.length - 1].toFixed(1)} ms`);
  console.log(`#   each: ${keys.map((k) => k.ms.toFixed(0)).join(' ')}`);
  assert(keys.every((k) => k.cards > 0 && k.cards <= 60), `cards per keystroke: ${keys.map((k) => k.cards)}`);
  const names = await p.locator('.card .card-name').allTextContents();
  assert(keys.at(-1).cards === 60 && names.length === 60, `cleared search: ${names.length} cards`);

  // Deep into the catalogue: the pages add up, the drawn cards do not.
  let drawn = 0;
  for (let i = 0; i < 40; i++) {
    drawn = await p.evaluate(async () => {
      const c = document.querySelector('.content');
      c.scrollTop = c.scrollHeight;
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      return document.querySelectorAll('.card').length;
    });
  }
  const depth = await p.evaluate(() => {
    const c = document.querySelector('.content');
    const view = c.getBoundingClientRect();
    const seen = [...document.querySelectorAll('.card')].some((el) => {
      const r = el.getBoundingClientRect();
      return r.bottom > view.top && r.top < view.bottom;
    });
    return { height: c.scrollHeight, seen };
  });
  console.log(`# 5,000 mods scrolled ${depth.height} px deep: ${drawn} cards in the document`);
  assert(depth.height > 40000, `the pages should have grown: ${depth.height} px`);
  assert(drawn > 0 && drawn <= 200 && depth.seen, `cards drawn deep in the list: ${drawn}, one in view: ${depth.seen}`);

  await p.evaluate(() => document.querySelector('.content').scrollTo(0, 0));
  const tab = await timed({ tab: 2 });
  console.log(`# 5,000 mods, «Установлено» with 300 installed: ${tab.ms.toFixed(1)} ms to a laid-out grid`);
  const count = await p.locator('[role="tab"][aria-selected="true"] .tab-n').textContent();
  assert(count === '300' && tab.cards === 60, `installed tab: ${count} installed, ${tab.cards} cards`);
  const back = await timed({ tab: 1 });
  console.log(`# 5,000 mods, back to «Каталог»: ${back.ms.toFixed(1)} ms`);
});

await browser.close();
await server.close();
rmSync(profile, { recursive: true, force: true });
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
