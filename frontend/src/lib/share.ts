import type { Game } from '../types';

// The shareable mod list: "DRV1-" and the base64url form of the deflated
// JSON array [gameId, ...full names]. Deflated, 30 mods take about 650
// characters, so a list fits one chat message; plain, it would not. A list
// with switched-off mods is "DRV2-" and [gameId, [...full names], [...those off]]:
// a Dravna that knows only DRV1 refuses it rather than switch them all on.

export const CODE_PREFIX = 'DRV1-';
export const CODE_PREFIX_OFF = 'DRV2-';
// Far beyond any real list, so a wrong paste is refused before any work.
export const MAX_CODE_CHARS = 16_000;
const MAX_LIST_BYTES = 64 * 1024;
const MAX_MODS = 500;

// A package of the repository: namespace and name of Latin letters, digits and
// underscores, one hyphen between them. Anything else never reaches Install.
export const PACKAGE_NAME = /^[A-Za-z0-9_]{1,64}-[A-Za-z0-9_]{1,128}$/;
const GAME_ID = /^[A-Za-z0-9][A-Za-z0-9_.-]{0,63}$/;
const BASE64URL = /^[A-Za-z0-9_-]*$/;

export interface SharedList {
  gameId: string;
  names: string[];
  // The listed mods that are switched off.
  off?: string[];
}

export type Decoded = { list: SharedList; error?: undefined } | { list?: undefined; error: string };

export const CODE_ERRORS = {
  empty: 'Вставьте код списка модов.',
  tooLong: 'Это слишком длинный текст для кода списка модов — скопируйте код ещё раз.',
  prefix: `Это не код списка модов: он начинается с ${CODE_PREFIX}`,
  newer: 'Этот код сделан более новой версией Дравны — обновите программу.',
  damaged: 'Код повреждён или скопирован не полностью — попросите прислать его ещё раз.',
  noMods: 'В этом коде нет ни одного мода.',
};

function toBase64url(bytes: Uint8Array): string {
  let binary = '';
  for (const b of bytes) binary += String.fromCharCode(b);
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64url(text: string): Uint8Array | null {
  if (!BASE64URL.test(text) || text.length % 4 === 1) return null;
  try {
    const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    return Uint8Array.from(binary, (c) => c.charCodeAt(0));
  } catch {
    return null;
  }
}

// "deflate" (with its checksum), not "deflate-raw": the oldest WebView2 we
// accept (Chromium 94) knows only the former, and the checksum finds damage.
async function deflate(text: string): Promise<Uint8Array> {
  const stream = new Blob([text]).stream().pipeThrough(new CompressionStream('deflate'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// Null for anything that does not inflate cleanly or grows past the limit.
async function inflate(bytes: Uint8Array): Promise<string | null> {
  const reader = new Blob([bytes as BlobPart]).stream().pipeThrough(new DecompressionStream('deflate')).getReader();
  const parts: Uint8Array[] = [];
  let size = 0;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.length;
      if (size > MAX_LIST_BYTES) {
        void reader.cancel().catch(() => {});
        return null;
      }
      parts.push(value);
    }
  } catch {
    return null;
  }
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(await new Blob(parts as BlobPart[]).arrayBuffer());
  } catch {
    return null;
  }
}

export async function encodeList(list: SharedList): Promise<string> {
  const off = list.off ?? [];
  if (off.length === 0) return CODE_PREFIX + toBase64url(await deflate(JSON.stringify([list.gameId, ...list.names])));
  return CODE_PREFIX_OFF + toBase64url(await deflate(JSON.stringify([list.gameId, list.names, off])));
}

const texts = (v: unknown): v is string[] => Array.isArray(v) && v.every((x) => typeof x === 'string');

// [gameId, ...names] or, in DRV2, [gameId, names, off]; null when damaged.
function readLayout(value: unknown, v2: boolean): { gameId: string; names: string[]; off: string[] } | null {
  if (!Array.isArray(value)) return null;
  if (!v2) return texts(value) ? { gameId: value[0], names: value.slice(1), off: [] } : null;
  const [gameId, names, off] = value;
  if (value.length !== 3 || typeof gameId !== 'string' || !texts(names) || !texts(off)) return null;
  return { gameId, names, off };
}

// Shown in a message, so a hostile name is cut short.
const shown = (name: string) => (name.length > 40 ? `${name.slice(0, 40)}…` : name);

export async function decodeList(input: string): Promise<Decoded> {
  if (input.length > MAX_CODE_CHARS) return { error: CODE_ERRORS.tooLong };
  // Chat programs break long lines; the code has no white space of its own.
  const code = input.replace(/\s+/g, '');
  if (code === '') return { error: CODE_ERRORS.empty };
  const v2 = code.startsWith(CODE_PREFIX_OFF);
  if (!v2 && !code.startsWith(CODE_PREFIX))
    return { error: /^DRV\d+-/.test(code) ? CODE_ERRORS.newer : CODE_ERRORS.prefix };
  const bytes = fromBase64url(code.slice(CODE_PREFIX.length));
  const text = bytes && bytes.length > 0 ? await inflate(bytes) : null;
  if (text === null) return { error: CODE_ERRORS.damaged };
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return { error: CODE_ERRORS.damaged };
  }
  const layout = readLayout(value, v2);
  if (!layout) return { error: CODE_ERRORS.damaged };
  const { gameId, names } = layout;
  if (gameId === undefined || !GAME_ID.test(gameId)) return { error: CODE_ERRORS.damaged };
  if (names.length === 0) return { error: CODE_ERRORS.noMods };
  if (names.length > MAX_MODS) return { error: CODE_ERRORS.damaged };
  const bad = names.find((n) => !PACKAGE_NAME.test(n));
  if (bad !== undefined) return { error: `В коде есть неверное имя мода «${shown(bad)}» — такой код Дравна не примет.` };
  const seen = new Set<string>();
  const unique = names.filter((n) => {
    const key = n.toLowerCase();
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
  const offKeys = new Set(layout.off.map((n) => n.toLowerCase()));
  const off = v2 ? unique.filter((n) => offKeys.has(n.toLowerCase())) : undefined;
  return { list: { gameId, names: unique, off } };
}

// A code for another game is refused: its mods would go into this game's folder.
export function wrongGame(list: SharedList, gameId: string, games: Game[]): string {
  if (list.gameId === gameId) return '';
  const name = games.find((g) => g.id === list.gameId)?.name;
  if (name) return `Это код для игры ${name}. Откройте её слева и вставьте код там.`;
  return `Это код для игры, которой нет в каталоге Дравны (${list.gameId}).`;
}
