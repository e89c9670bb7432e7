import { describe, expect, it } from 'vitest';
import type { Game } from '../types';
import { CODE_ERRORS, CODE_PREFIX, decodeList, encodeList, MAX_CODE_CHARS, PACKAGE_NAME, wrongGame } from './share';

// Real names from the repository, of the usual lengths.
const THIRTY = [
  'notnotnotswipez-MoreCompany', 'x753-More_Suits', 'Evaisa-LethalLib', 'Sigurd-CSync', 'FlipMods-ReservedItemSlotCore',
  'FlipMods-ReservedFlashlightSlot', 'FlipMods-ReservedWalkieSlot', 'Rune580-LethalCompany_InputUtils', 'AinaVT-LethalConfig',
  'Owen3H-CSync', 'bizzlemip-BiggerLobby', 'Hexnet111-SuitSaver', 'anormaltwig-LateCompany', 'tinyhoot-ShipLoot',
  'Drakorle-MoreItems', 'ShaosilGaming-GeneralImprovements', 'taffyko-NameplateTweaks', 'sunnobunno-YippeeMod',
  'Sligili-More_Emotes', 'RugbugRedfern-Skinwalkers', 'BatTeam-FacilityMeltdown', 'Chaos-Diversity',
  'IAmBatby-LethalLevelLoader', 'Badham_Mods-CodeRebirth', 'MegaPiggy-EnhancedRadarBooster', 'Zaggy1024-PathfindingLagFix',
  'mattymatty-AsyncLoggers', 'kRYstall9-FontPatcher', 'Kittenji-FollowersMod', 'BepInEx-BepInExPack',
];

// A code around any JSON value, to reach the checks behind the deflate layer.
async function codeOf(value: unknown): Promise<string> {
  const stream = new Blob([JSON.stringify(value)]).stream().pipeThrough(new CompressionStream('deflate'));
  const bytes = new Uint8Array(await new Response(stream).arrayBuffer());
  return CODE_PREFIX + Buffer.from(bytes).toString('base64url');
}

describe('share code', () => {
  it('round-trips a 30-mod list in under 1000 URL-safe characters', async () => {
    const code = await encodeList({ gameId: 'lethal-company', names: THIRTY });
    expect(code.length).toBeLessThan(1000);
    expect(code).toMatch(/^DRV1-[A-Za-z0-9_-]+$/);
    expect(await decodeList(code)).toEqual({ list: { gameId: 'lethal-company', names: THIRTY } });
  });

  it('survives line breaks and spaces that a chat puts into it', async () => {
    const code = await encodeList({ gameId: 'valheim', names: ['A-B', 'C_1-D'] });
    const wrapped = `  ${code.slice(0, 10)}\n${code.slice(10, 20)} \r\n${code.slice(20)}\n`;
    expect(await decodeList(wrapped)).toEqual({ list: { gameId: 'valheim', names: ['A-B', 'C_1-D'] } });
  });

  it('keeps one of two spellings of a name', async () => {
    expect(await decodeList(await codeOf(['g', 'Ns-Mod', 'ns-mod', 'Ns-Other']))).toEqual({
      list: { gameId: 'g', names: ['Ns-Mod', 'Ns-Other'] },
    });
  });

  it('refuses a 50 KB paste before decoding it', async () => {
    const good = await encodeList({ gameId: 'g', names: ['A-B'] });
    expect(await decodeList(good + 'A'.repeat(50 * 1024))).toEqual({ error: CODE_ERRORS.tooLong });
    expect(await decodeList(' '.repeat(MAX_CODE_CHARS + 1))).toEqual({ error: CODE_ERRORS.tooLong });
  });

  it('refuses every cut of a code', async () => {
    const code = await encodeList({ gameId: 'lethal-company', names: THIRTY.slice(0, 5) });
    for (let end = CODE_PREFIX.length; end < code.length; end++) {
      const got = await decodeList(code.slice(0, end));
      expect(got.list, `cut at ${end}`).toBeUndefined();
    }
  });

  it('refuses a code with one character changed', async () => {
    const code = await encodeList({ gameId: 'lethal-company', names: THIRTY.slice(0, 5) });
    for (const at of [CODE_PREFIX.length + 3, Math.floor(code.length / 2), code.length - 2]) {
      const c = code[at] === 'A' ? 'B' : 'A';
      const got = await decodeList(code.slice(0, at) + c + code.slice(at + 1));
      expect(got, `changed at ${at}`).toEqual({ error: CODE_ERRORS.damaged });
    }
  });

  it.each<[string, string | (() => Promise<string>), string]>([
    ['empty', '   ', CODE_ERRORS.empty],
    ['no prefix', 'eJyLVkpPTVGKBQAJ3QJb', CODE_ERRORS.prefix],
    ['a link', 'https://thunderstore.io/c/lethal-company/', CODE_ERRORS.prefix],
    ['lower-case prefix', 'drv1-eJyLVkpPTVGKBQAJ3QJb', CODE_ERRORS.prefix],
    ['a later version', 'DRV3-eJyLVkpPTVGKBQAJ3QJb', CODE_ERRORS.newer],
    ['prefix only', 'DRV1-', CODE_ERRORS.damaged],
    ['not base64url', 'DRV1-eJy+LVkp/PTVG=', CODE_ERRORS.damaged],
    ['base64url of no deflate stream', 'DRV1-aGVsbG8gd29ybGQ', CODE_ERRORS.damaged],
    ['a string, not a list', () => codeOf('x'), CODE_ERRORS.damaged],
    ['an object', () => codeOf({ g: 'g', m: ['A-B'] }), CODE_ERRORS.damaged],
    ['a number among the names', () => codeOf(['g', 'A-B', 7]), CODE_ERRORS.damaged],
    ['a bad game id', () => codeOf(['../x', 'A-B']), CODE_ERRORS.damaged],
    ['no mods', () => codeOf(['g']), CODE_ERRORS.noMods],
    ['too many mods', () => codeOf(['g', ...Array.from({ length: 501 }, (_, i) => `A-M${i}`)]), CODE_ERRORS.damaged],
  ])('refuses %s', async (_, input, error) => {
    const code = typeof input === 'string' ? input : await input();
    expect(await decodeList(code)).toEqual({ error });
  });

  it('refuses a list that inflates past 64 KB', async () => {
    const code = await codeOf(['g', 'A-B', 'x'.repeat(100_000)]);
    expect(code.length).toBeLessThan(MAX_CODE_CHARS);
    expect(await decodeList(code)).toEqual({ error: CODE_ERRORS.damaged });
  });

  it.each([
    'Ns',
    '-Mod',
    'Ns-',
    'Ns-Some-Mod',
    'Ns-Mod-1.0.0',
    'Ns/../x-Mod',
    'Ns-Mod?x=1',
    'Ns-Mod ',
    'Ns-Мод',
    'Ns-Mod\u0000',
    `Ns-${'M'.repeat(129)}`,
  ])('refuses the name %j and names it', async (name) => {
    const got = await decodeList(await codeOf(['g', 'A-B', name]));
    expect(got.list).toBeUndefined();
    expect(got.error).toMatch(/^В коде есть неверное имя мода «/);
  });
});

describe('package name rule', () => {
  it.each([
    ['BepInEx-BepInExPack', true],
    ['x753-More_Suits', true],
    ['Badham_Mods-CodeRebirth', true],
    ['_-_', true],
    ['Ns-Some-Mod', false],
    ['Ns.Mod', false],
    ['Ns-Mod.zip', false],
  ])('%s -> %s', (name, ok) => {
    expect(PACKAGE_NAME.test(name)).toBe(ok);
  });
});

describe('a code for another game', () => {
  const games: Game[] = [
    { id: 'lethal-company', name: 'Lethal Company', mods: 1, supported: true },
    { id: 'valheim', name: 'Valheim', mods: 1, supported: true },
  ];
  it.each([
    ['lethal-company', ''],
    ['valheim', 'Это код для игры Valheim. Откройте её слева и вставьте код там.'],
    ['some-new-game', 'Это код для игры, которой нет в каталоге Дравны (some-new-game).'],
  ])('%s -> %j', async (gameId, text) => {
    const decoded = await decodeList(await encodeList({ gameId, names: ['A-B'] }));
    expect(wrongGame(decoded.list!, 'lethal-company', games)).toBe(text);
  });
});

describe('share code with switched-off mods', () => {
  it('is a DRV2 code, which a DRV1-only reader refuses as newer, and reads back with the switches', async () => {
    const code = await encodeList({ gameId: 'g', names: ['Ns-A', 'Ns-B', 'Ns-C'], off: ['Ns-B'] });
    expect(code).toMatch(/^DRV2-[A-Za-z0-9_-]+$/);
    // The DRV1 reader takes only its own prefix and calls any other DRVn- newer.
    expect(code.startsWith(CODE_PREFIX)).toBe(false);
    expect(await decodeList(code)).toEqual({ list: { gameId: 'g', names: ['Ns-A', 'Ns-B', 'Ns-C'], off: ['Ns-B'] } });
    // Nothing off: the old form, which every Dravna reads.
    expect(await encodeList({ gameId: 'g', names: ['Ns-A'], off: [] })).toMatch(/^DRV1-/);
  });

  async function v2(value: unknown): Promise<string> {
    return (await codeOf(value)).replace(CODE_PREFIX, 'DRV2-');
  }

  it.each([
    ['a DRV1 layout', ['g', 'Ns-A']],
    ['a missing off list', ['g', ['Ns-A']]],
    ['an off list of numbers', ['g', ['Ns-A'], [1]]],
    ['an extra member', ['g', ['Ns-A'], [], []]],
  ])('refuses %s as damaged', async (_, value) => {
    expect(await decodeList(await v2(value))).toEqual({ error: CODE_ERRORS.damaged });
  });

  it('checks the names as DRV1 does and keeps only listed mods off', async () => {
    expect((await decodeList(await v2(['g', ['Ns-A', 'x/../y'], []]))).error).toMatch(/неверное имя мода «x\/\.\.\/y»/);
    expect(await decodeList(await v2(['g', ['Ns-A', 'ns-a', 'Ns-B'], ['NS-A', 'Ns-Z']]))).toEqual({
      list: { gameId: 'g', names: ['Ns-A', 'Ns-B'], off: ['Ns-A'] },
    });
  });
});
