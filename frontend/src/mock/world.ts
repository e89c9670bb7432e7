// An in-memory stand-in for the native side: catalogue, game folders,
// installs with progress events and the browser offer.
import type { Game, GameState, Mod } from '../types';
import { unusedPackages } from '../lib/deps';
import { isLoaderPackage } from '../lib/packages';
import { coverArt, heroArt, iconArt, shotArt } from './art';
import { createConfigFiles } from './configs';
import { checkCall } from './methods';
import { mockReport } from './report';

export interface MockOptions {
  failGames?: number; // how many Games calls fail before one succeeds
  failMods?: number; // how many Mods calls fail before one succeeds
  offer?: boolean; // whether YandexOffer offers the browser
  delayMs?: number; // answer latency of every call
  stepMs?: number; // pause between progress events
  lastGame?: string;
  failInstall?: string; // a package whose Install fails
  report?: boolean; // GameReport tells of failed mods in Lethal Company's last run
  big?: { mods: number; installed: number }; // adds a found game with this many mods, so many installed
  empty?: 'games' | 'mods'; // Games, or every game's Mods, answer an empty list
  firstName?: string; // the first game's name, for long names
  valheim?: boolean; // Valheim is found too: its own loader, listed in its catalogue, and a mod with a library
}

type Emit = (event: string, data: unknown) => void;

interface Folder {
  path: string;
  manual: boolean;
  bepinex: boolean;
  modsEnabled: boolean;
  installed: Record<string, string>;
  explicit: Record<string, boolean>;
  proton?: GameState['proton'];
  disabled?: string[];
  deps?: Record<string, string[] | null>;
}

const PACK = 'BepInEx-BepInExPack';
// The games whose mod loader has a name of its own: package, root folder, release.
type Loader = [string, string, string];
const LOADERS: Record<string, Loader> = {
  valheim: ['denikson-BepInExPack_Valheim', 'BepInExPack_Valheim', '5.4.2202'],
  'risk-of-rain-2': ['bbepis-BepInExPack', 'BepInExPack', '5.4.2121'],
};
const loaderOf = (id: string): Loader => LOADERS[id] ?? [PACK, 'BepInExPack', '5.4.2100'];
export const MOCK_PROFILE_KEY = '0196de8b-396d-de01-5f61-6e729bce98af';

const GAMES: Array<[string, string, string, number, boolean, string]> = [
  ['lethal-company', 'Lethal Company', 'Летал Компани', 24, true, 'Кооперативный хоррор о сборе металлолома на заброшенных лунах. Моды добавляют слоты игроков, новых монстров и удобства.'],
  ['valheim', 'Valheim', 'Вальхейм', 140, true, 'Выживание в мире скандинавских мифов: строительство, походы и боссы.'],
  ['risk-of-rain-2', 'Risk of Rain 2', 'Риск оф Рейн 2', 200, true, 'Роглайк-шутер с нарастающей сложностью и сотнями предметов.'],
  ['content-warning', 'Content Warning', 'Контент Ворнинг', 300, true, ''],
  ['repo', 'R.E.P.O.', 'Репо', 330, true, 'Кооперативный хоррор о выносе ценностей из жутких особняков.'],
  ['peak', 'PEAK', 'Пик', 180, false, 'Кооперативное восхождение на загадочный остров.'],
  ['schedule-one', 'Schedule I', 'Шедул 1', 90, false, ''],
];

const NAMES = ['More', 'Late', 'Ship', 'Loot', 'Better', 'Quick', 'Night', 'Scrap', 'Bright', 'Silent', 'Lucky', 'Heavy', 'Tiny', 'Wild'];
const TAILS = ['Company', 'Flashlight', 'Scanner', 'Stamina', 'Doors', 'Emotes', 'Radar', 'Suits', 'Terminal', 'Vision', 'Inventory', 'Monsters'];
const AUTHORS = ['Kovrik', 'Mirelle', 'notsoswift', 'Tessa', 'Badger', 'IvanKo', 'Sablya', 'Fennec'];
const DESCS = [
  'Увеличивает число игроков в лобби и синхронизирует настройки между всеми участниками.',
  'Показывает стоимость найденного лома прямо на экране и считает общую добычу за вылазку.',
  'Добавляет новые костюмы и эмоции, видимые всем игрокам с этим модом.',
  'Фонарик светит дальше и дольше, а батарею видно в углу экрана.',
  'Терминал запоминает команды и подсказывает их по первым буквам.',
  'Ночью монстры становятся осторожнее, но слышат лучше.',
];
const TAGS = ['Геймплей', 'Интерфейс', 'Косметика', 'Звук', 'Монстры', 'Предметы', 'Улучшения'];
const RARITY = ['legendary', 'epic', 'rare', 'common', 'common', 'mythic'];

const LIBS: Array<[string, string, string]> = [
  ['Mirelle-ShipLib', 'ShipLib', 'Общие функции для модов: регистрация предметов, сетевые сообщения, настройки.'],
  ['Kovrik-ConfigSync', 'ConfigSync', 'Синхронизирует настройки модов хоста со всеми игроками.'],
  ['Tessa-InputKit', 'InputKit', 'Позволяет модам добавлять свои клавиши в меню управления.'],
];

function dlText(n: number): string {
  if (n >= 1_000_000) return `${(n / 1_000_000).toFixed(1).replace('.', ',')} млн`;
  if (n >= 1000) return `${Math.round(n / 1000)} тыс.`;
  return String(n);
}

function makeMods(game: string, hue: number, count: number): Mod[] {
  const mods: Mod[] = [];
  const [loader, , loaderVersion] = loaderOf(game);
  const loaderDep = `${loader}-${loaderVersion}`;
  for (let i = 0; i < count; i++) {
    const name = NAMES[i % NAMES.length] + TAILS[(i * 5 + Math.floor(i / NAMES.length)) % TAILS.length] + (i >= NAMES.length * 3 ? ` ${Math.floor(i / 14)}` : '');
    const author = AUTHORS[i % AUTHORS.length];
    const dl = Math.round(4_800_000 / (i + 1.3));
    const deps = [loaderDep];
    if (i % 3 === 0) deps.push(`${LIBS[i % LIBS.length][0]}-1.${i % 7}.0`);
    if (i % 4 === 1) deps.push(`${LIBS[(i + 1) % LIBS.length][0]}-2.0.${i % 5}`);
    mods.push({
      slug: `${game}-mod-${i}`,
      name,
      author,
      pkg: `${author}-${name.replace(/\s+/g, '')}`,
      version: `${1 + (i % 3)}.${i % 10}.${(i * 7) % 13}`,
      desc: DESCS[i % DESCS.length],
      lang: 'ru',
      icon: i % 11 === 10 ? '' : iconArt(hue + i * 23, i),
      dl,
      dlText: dlText(dl),
      rarity: RARITY[i % RARITY.length],
      lib: false,
      tags: i % 9 === 8 ? null : [TAGS[i % TAGS.length], TAGS[(i + 3) % TAGS.length]],
      deps,
      updated: i === 5 ? 'недавно' : new Date(Date.UTC(2025, i % 12, 1 + (i % 27), 12)).toISOString(),
      shots: i % 5 === 4 ? [] : [0, 1, 2, 3].slice(0, 2 + (i % 3)).map((n) => shotArt(hue + i * 11, n)),
    });
  }
  for (const [pkg, name, desc] of LIBS)
    mods.push({
      slug: `${game}-${name.toLowerCase()}`,
      name,
      author: pkg.split('-')[0],
      pkg,
      version: '1.4.0',
      desc,
      icon: iconArt(hue + 200, name.length),
      dl: 2_000_000,
      dlText: '2,0 млн',
      rarity: 'common',
      lib: true,
      tags: ['Библиотеки'],
      deps: [loaderDep],
      updated: '2025-02-11T09:00:00Z',
      shots: null,
    });
  // A loader of a name of its own is listed, as the repository lists it; it takes a generated mod's place.
  if (LOADERS[game]) {
    const root = loaderOf(game)[1];
    mods.splice(count - 1, 1);
    mods.push({
      slug: `${game}-loader`,
      name: root,
      author: loader.split('-')[0],
      pkg: loader,
      version: loaderVersion,
      desc: 'Загрузчик модов BepInEx, собранный для этой игры.',
      icon: iconArt(hue + 90, 3),
      dl: 9_000_000,
      dlText: '9,0 млн',
      rarity: 'common',
      lib: true,
      tags: ['Библиотеки'],
      deps: [],
      updated: '2025-01-20T09:00:00Z',
      shots: null,
    });
  }
  return mods;
}

export function createWorld(options: MockOptions, emit: Emit) {
  const opt = { offer: true, stepMs: 150, ...options };
  let failGames = opt.failGames ?? 0;
  let failMods = opt.failMods ?? 0;
  let lastGame = opt.lastGame ?? '';
  let busy = false;
  let never = false;
  let accepted = false;

  const games: Game[] = GAMES.map(([id, name, ru, hue, supported, blurb], i) => ({
    id,
    name,
    ru,
    cover: i === 3 ? '' : coverArt(hue, name[0]),
    hero: i === 3 ? '' : heroArt(hue),
    blurb,
    mods: [64, 45, 38, 12, 20, 0, 0][i],
    steamId: String(1966720 + i),
    steamFolder: name,
    exe: [`${name.replace(/\W/g, '')}.exe`],
    loader: 'bepinex',
    supported,
    modloaders: [{ id: loaderOf(id)[0], root: loaderOf(id)[1] }],
  }));
  if (opt.firstName) games[0].name = opt.firstName;
  const mods: Record<string, Mod[]> = {};
  games.forEach((g, i) => (mods[g.id] = makeMods(g.id, GAMES[i][3], Math.max(0, g.mods - 3))));

  const folders: Record<string, Folder | undefined> = {
    'lethal-company': {
      path: 'C:\\Program Files (x86)\\Steam\\steamapps\\common\\Lethal Company',
      manual: false,
      bepinex: true,
      modsEnabled: true,
      // MoreCompany has a newer release, and so has ConfigSync, which SilentVision pulls in.
      installed: {
        [PACK]: '5.4.2100',
        'Kovrik-MoreCompany': '0.9.1',
        'Mirelle-SilentVision': '1.9.11',
        'Kovrik-ConfigSync': '1.3.0',
        'Mirelle-ShipLib': '1.4.0',
      },
      explicit: {
        [PACK]: false,
        'Kovrik-MoreCompany': true,
        'Mirelle-SilentVision': true,
        'Kovrik-ConfigSync': false,
        'Mirelle-ShipLib': false,
      },
    },
    // As on Linux before the game's first start: Proton has not made its prefix yet.
    'content-warning': {
      path: '/home/player/.local/share/Steam/steamapps/common/Content Warning',
      manual: false,
      bepinex: false,
      modsEnabled: false,
      installed: {},
      explicit: {},
      proton: 'first-run',
    },
  };

  // A game whose loader has a name of its own, found with it installed.
  if (opt.valheim) {
    const [loader, , version] = loaderOf('valheim');
    folders.valheim = {
      path: 'C:\\Program Files (x86)\\Steam\\steamapps\\common\\Valheim',
      manual: false,
      bepinex: true,
      modsEnabled: true,
      installed: { [loader]: version, 'Kovrik-MoreCompany': mods.valheim[0].version, 'Mirelle-ShipLib': '1.4.0' },
      explicit: { [loader]: false, 'Kovrik-MoreCompany': true, 'Mirelle-ShipLib': false },
    };
  }

  // A catalogue of thousands of mods with hundreds installed, for the speed measures.
  if (opt.big) {
    const id = 'dyson-sphere-program';
    games.splice(5, 0, { ...games[0], id, name: 'Dyson Sphere Program', ru: 'Дайсон Сфир Программ', mods: opt.big.mods, steamId: '1366540', steamFolder: 'Dyson Sphere Program', exe: ['DSPGAME.exe'] });
    mods[id] = makeMods(id, 230, opt.big.mods - LIBS.length);
    const chosen = mods[id].filter((_, i) => i % 16 === 0).slice(0, opt.big.installed);
    folders[id] = {
      path: '/home/player/.local/share/Steam/steamapps/common/Dyson Sphere Program',
      manual: false,
      bepinex: true,
      modsEnabled: true,
      installed: Object.fromEntries(chosen.map((m) => [m.pkg, m.version])),
      explicit: Object.fromEntries(chosen.map((m) => [m.pkg, true])),
    };
  }

  // The config files of the Lethal Company folder and the packages they belong to.
  const configs = createConfigFiles({
    'BepInEx/config/BepInEx.cfg': PACK,
    'BepInEx/config/me.kovrik.morecompany.cfg': 'Kovrik-MoreCompany',
    'BepInEx/config/mirelle.shiplib.cfg': 'Mirelle-ShipLib',
  });
  const configsOf = (id: string) => {
    folderOf(id);
    if (id !== 'lethal-company') throw new Error('неверный путь к настройкам');
    return configs;
  };

  const find = (id: string) => {
    const g = games.find((x) => x.id === id);
    if (!g) throw new Error(`игра ${id} не найдена`);
    return g;
  };
  const folderOf = (id: string) => {
    const f = folders[id];
    if (!f) throw new Error('папка игры не найдена');
    return f;
  };
  const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

  function gameState(id: string): GameState {
    const f = folders[id];
    if (!f) return { path: '', found: false, manual: false, bepinex: false, modsEnabled: false, installed: {}, explicit: {}, proton: '' };
    return { path: f.path, found: true, manual: f.manual, bepinex: f.bepinex, modsEnabled: f.bepinex && f.modsEnabled, installed: { ...f.installed }, explicit: { ...f.explicit }, proton: f.proton ?? '', disabled: [...(f.disabled ?? [])], deps: { ...f.deps } };
  }

  // Switches of single packages, and what each one's release named.
  const depsOf = (id: string, pkg: string) =>
    (mods[id]?.find((m) => m.pkg.toLowerCase() === pkg.toLowerCase())?.deps ?? []).map((d) => d.replace(/-[^-]*$/, ''));
  for (const [id, f] of Object.entries(folders))
    if (f) f.deps = Object.fromEntries(Object.keys(f.installed).map((p) => [p, depsOf(id, p)]));
  function setPackageEnabled(id: string, pkg: string, on: boolean) {
    const g = find(id);
    const f = folderOf(id);
    if (!(pkg in f.installed)) throw new Error('мод не установлен через Дравну');
    if (isLoaderPackage(g, pkg)) throw new Error('Загрузчик модов включается и выключается переключателем «Моды включены»');
    f.disabled = (f.disabled ?? []).filter((p) => p !== pkg).concat(on ? [] : [pkg]);
    return null;
  }
  function forget(f: Folder, pkg: string) {
    f.disabled = (f.disabled ?? []).filter((p) => p !== pkg);
    if (f.deps) delete f.deps[pkg];
  }

  // The repository's newest release of a package, as the catalogue shows it.
  function latest(id: string, pkg: string): string | undefined {
    const [loader, , version] = loaderOf(id);
    if (pkg === loader) return version;
    return mods[id]?.find((m) => m.pkg.toLowerCase() === pkg.toLowerCase())?.version;
  }

  async function install(id: string, pkg: string): Promise<string[]> {
    if (busy) throw new Error('дождитесь окончания предыдущей установки');
    busy = true;
    try {
      const g = find(id);
      if (!g.supported) throw new Error(`Дравна пока не умеет устанавливать моды для ${g.name} — инструкция есть на сайте`);
      const f = folders[id];
      if (!f) throw new Error(`не нашёл ${g.name} на компьютере — укажите папку игры вручную`);
      // The repository is one for all games: another game's mod installs too.
      const same = (m: Mod) => m.pkg.toLowerCase() === pkg.toLowerCase();
      const mod = mods[id].find(same) ?? Object.values(mods).flat().find(same);
      if (!mod) throw new Error(`пакет ${pkg}: такого мода нет в репозитории`);
      if (opt.failInstall === mod.pkg) {
        await sleep(opt.stepMs);
        throw new Error(`не удалось скачать ${mod.name}: соединение прервано`);
      }
      const step = async (text: string, share: number) => {
        emit('progress', { pkg, text, share });
        await sleep(opt.stepMs);
      };
      await step('Проверяю зависимости…', -1);
      const wanted = (mod.deps ?? []).map((d) => d.replace(/-[^-]*$/, '')).concat(mod.pkg);
      // As the real one: everything missing or older than the newest release.
      const todo = wanted.filter((p) => f.installed[p] !== latest(id, p));
      for (const p of todo) {
        for (const share of [0, 0.35, 0.7, 1]) await step(`Скачиваю ${p}`, share);
        await step(`Распаковываю ${p}`, -1);
        f.installed[p] = latest(id, p) ?? '1.0.0';
        f.explicit[p] = f.explicit[p] || p === mod.pkg;
        f.deps = { ...f.deps, [p]: depsOf(id, p) };
      }
      f.explicit[mod.pkg] = true;
      f.disabled = (f.disabled ?? []).filter((p) => p !== mod.pkg);
      f.bepinex = true;
      f.modsEnabled = true;
      emit('progress', { pkg, text: 'Готово', share: 1 });
      return todo;
    } finally {
      busy = false;
    }
  }

  async function yandexTask() {
    emit('yandex', { state: 'load', share: -1 });
    await sleep(opt.stepMs * 2);
    for (const share of [0.2, 0.5, 0.8, 1]) {
      emit('yandex', { state: 'load', share });
      await sleep(opt.stepMs);
    }
    emit('yandex', { state: 'run', share: 1 });
  }

  const handlers: Record<string, (...a: any[]) => unknown> = {
    Games: () => {
      if (failGames > 0) {
        failGames--;
        throw new Error('Error: нет связи с dravna.ru: превышено время ожидания ответа');
      }
      return opt.empty === 'games' ? [] : games;
    },
    Info: () => ({ version: '0.1.0', lastGame }),
    FoundGames: () => games.filter((g) => g.supported && folders[g.id]).map((g) => g.id),
    Mods: (id: string) => {
      if (failMods > 0) {
        failMods--;
        throw new Error('нет связи с dravna.ru: превышено время ожидания ответа');
      }
      return opt.empty === 'mods' ? [] : (mods[id] ?? null);
    },
    GameState: (id: string) => {
      find(id);
      lastGame = id;
      return gameState(id);
    },
    GameReport: (id: string) => {
      find(id);
      folderOf(id);
      return mockReport(id, !!opt.report);
    },
    Install: install,
    Updates: (id: string) => {
      find(id);
      const f = folderOf(id);
      return Object.entries(f.installed)
        .filter(([name, version]) => latest(id, name) !== undefined && latest(id, name) !== version)
        .map(([name, version]) => ({ name, installed: version, latest: latest(id, name), explicit: !!f.explicit[name] }));
    },
    Uninstall: (id: string, pkg: string) => {
      const g = find(id);
      const f = folderOf(id);
      if (!(pkg in f.installed)) throw new Error('мод не установлен через Дравну');
      if (isLoaderPackage(g, pkg))
        throw new Error('BepInEx нужен всем модам — чтобы играть без модов, выключите их переключателем');
      delete f.installed[pkg];
      delete f.explicit[pkg];
      forget(f, pkg);
      return null;
    },
    SetPackageEnabled: setPackageEnabled,
    Unused: (id: string) => {
      const g = find(id);
      return folders[id] ? unusedPackages(gameState(id), (n) => isLoaderPackage(g, n)) : [];
    },
    SetModsEnabled: (id: string, on: boolean) => {
      find(id);
      const f = folderOf(id);
      if (!f.bepinex) throw new Error('BepInEx не установлен');
      f.modsEnabled = on;
      return null;
    },
    ChooseFolder: (id: string) => {
      const g = find(id);
      const path = `C:\\Games\\${g.name}`;
      folders[id] = { path, manual: true, bepinex: false, modsEnabled: false, installed: {}, explicit: {} };
      return path;
    },
    Launch: (id: string) => {
      if (!find(id).steamId) throw new Error('запустите игру вручную');
      return null;
    },
    OpenFolder: (id: string) => {
      find(id);
      folderOf(id);
      return null;
    },
    Configs: (id: string) => (id === 'lethal-company' ? configs.list() : (folderOf(id), [])),
    Config: (id: string, path: string) => configsOf(id).document(path),
    SetConfig: (id: string, path: string, changes: never, modified: string) => configsOf(id).set(path, changes, modified),
    OpenURL: () => null,
    Minimise: () => null,
    ToggleMaximise: () => null,
    Quit: () => null,
    YandexOffer: () => {
      const show = opt.offer && !never && !accepted;
      return { show, link: show ? 'https://browser.yandex.ru/download/?partner=dravna' : '' };
    },
    YandexAnswer: (accept: boolean, neverAgain: boolean) => {
      if (neverAgain) never = true;
      if (accept) {
        accepted = true;
        void yandexTask();
      }
      return null;
    },
    // Profiles of other managers: one friend's profile, by code or as a file.
    ImportProfile: (id: string, source: string) => {
      find(id);
      if (source !== MOCK_PROFILE_KEY && !source.endsWith('.r2z'))
        throw new Error('Код профиля не найден: он истёк или набран с ошибкой.');
      return {
        name: 'Вечерний рейд',
        mods: [
          { name: 'Kovrik-MoreCompany', version: '1.0.0', enabled: true, missing: false },
          { name: 'Mirelle-LateEmotes', version: '1.2.0', enabled: true, missing: false },
          { name: 'Stranger-FarAwayMod', version: '2.0.0', enabled: true, missing: false },
          { name: 'Gone-DeletedMod', version: '1.0.0', enabled: true, missing: true },
        ],
        configs: ['BepInEx/config/MoreCompany.cfg', 'BepInEx/config/LateEmotes.cfg'],
        refused: [],
      };
    },
    ApplyProfileConfigs: (id: string, _source: string, paths: string[]) => {
      find(id);
      return { applied: paths, refused: [] };
    },
    ExportProfile: (id: string) => {
      find(id);
      return MOCK_PROFILE_KEY;
    },
    SaveProfile: (id: string) => {
      find(id);
      return null;
    },
    ChooseProfileFile: (save: boolean) => (save ? '/home/player/Дравна.r2z' : '/home/player/friend.r2z'),
  };

  return {
    configText: (path: string) => configs.text(path),
    async handle(method: string, args: unknown[]): Promise<unknown> {
      checkCall(method, args);
      const h = handlers[method];
      if (!h) throw new Error(`неизвестная операция ${method}`);
      return h(...args);
    },
  };
}
