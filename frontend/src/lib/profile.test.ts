import { describe, expect, it } from 'vitest';
import type { Mod, ProfileView } from '../types';
import { profileRows, recogniseCode, toInstall } from './profile';
import { decodeList, encodeList } from './share';

const KEY = '0196de8b-396d-de01-5f61-6e729bce98af';

describe('code recognition: our DRV codes and profile keys side by side', () => {
  it.each<[string, string, ReturnType<typeof recogniseCode>]>([
    ['a bare key', KEY, { kind: 'profile', key: KEY }],
    ['upper case with spaces', `  ${KEY.toUpperCase()}\n`, { kind: 'profile', key: KEY }],
    ['in a sentence with a full stop', `вот код: ${KEY}.`, { kind: 'profile', key: KEY }],
    ['in quotes', `«${KEY}»`, { kind: 'profile', key: KEY }],
    ['one digit short', KEY.slice(0, -1), { kind: 'list' }],
    ['a DRV code', 'DRV1-eJyLVkrNS8_PS8', { kind: 'list' }],
    ['a DRV code that holds a key-like text', `DRV1-${KEY}`, { kind: 'list' }],
    ['a newer DRV code', 'DRV2-abc', { kind: 'list' }],
    ['a link', 'https://thunderstore.io/c/lethal-company/', { kind: 'list' }],
    ['nothing', '   ', { kind: 'none' }],
  ])('%s', (_, text, want) => {
    expect(recogniseCode(text)).toEqual(want);
  });

  it('a real DRV code still decodes and is never taken for a key', async () => {
    const code = await encodeList({ gameId: 'g', names: ['A-B', 'C-D'] });
    expect(recogniseCode(code)).toEqual({ kind: 'list' });
    expect((await decodeList(code)).list?.names).toEqual(['A-B', 'C-D']);
  });
});

const mod = (pkg: string, name: string): Mod =>
  ({ slug: pkg, name, author: 'a', pkg, version: '1', desc: '', dlText: '1', rarity: 'common', lib: false }) as Mod;

describe('profile rows', () => {
  const view: ProfileView = {
    name: 'p',
    mods: [
      { name: 'a-Installed', version: '1.0.0', enabled: true, missing: false },
      { name: 'A-Known', version: '1.0.0', enabled: false, missing: false },
      { name: 'X-Stranger', version: '1.0.0', enabled: true, missing: false },
      { name: 'Gone-Mod', version: '1.0.0', enabled: true, missing: true },
    ],
    configs: null,
    refused: null,
  };
  it('marks installed, catalogue, unknown and missing mods and installs all but the missing', () => {
    const rows = profileRows(view, { 'A-Installed': '1.0.0' }, [mod('a-known', 'Known'), mod('A-Installed', 'Inst')]);
    expect(rows.map((r) => [r.label, r.mark, r.enabled])).toEqual([
      ['Inst', 'installed', true],
      ['Known', 'install', false],
      ['X-Stranger', 'unknown', true],
      ['Gone-Mod', 'missing', true],
    ]);
    expect(toInstall(rows).map((r) => r.name)).toEqual(['A-Known', 'X-Stranger']);
  });
});
