import type { Game } from '../types';
import { isolated } from './names';

// The shareable mod list: "DRV1-" and the base64url form of the deflated
// JSON array [gameId, ...full names]. Deflated, 30 mods take about 650
// characters, so a list fits one chat message; plain, it would not. A list
// with switched-off mods is "DRV2-" and [gameId, [...full names], [...those off]]:
// a Dravna that knows only DRV1 refuses it rather than switch them all on.

export const CODE_PREFIX = 'DRV1-';
export const CODE_PREFIX_OFF = 'DRV2-';
// The one limit of a code, for the side that makes it and the side that
// reads it: far beyond a real list, so a wrong paste is refused before any
// work. A list past it is shared cut short (shareCode).
export const MAX_CODE_CHARS = 16_000;
const MAX_LIST_BYTES = 64 * 1024;
export const MAX_MODS = 500;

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
  prefix: `Это не код списка модов. Код начинается с ${CODE_PREFIX}.`,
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

async function encode(list: SharedList): Promise<{ code: string; bytes: number }> {
  const off = list.off ?? [];
  // Names are ASCII (PACKAGE_NAME), so the JSON's length is its size in bytes.
  const json = JSON.stringify(off.length === 0 ? [list.gameId, ...list.names] : [list.gameId, list.names, off]);
  const prefix = off.length === 0 ? CODE_PREFIX : CODE_PREFIX_OFF;
  return { code: prefix + toBase64url(await deflate(json)), bytes: json.length };
}

export async function encodeList(list: SharedList): Promise<string> {
  return (await encode(list)).code;
}

export interface Shared {
  code: string;
  // How many of the list's last mods did not fit.
  left: number;
}

// The code of as many of the list's first mods as the reading side accepts.
export async function shareCode(list: SharedList): Promise<Shared> {
  const first = async (n: number) => {
    const names = list.names.slice(0, n);
    const kept = new Set(names.map((x) => x.toLowerCase()));
    const { code, bytes } = await encode({ ...list, names, off: list.off?.filter((x) => kept.has(x.toLowerCase())) });
    return n <= MAX_MODS && bytes <= MAX_LIST_BYTES && code.length <= MAX_CODE_CHARS ? code : null;
  };
  const all = await first(list.names.length);
  if (all !== null) return { code: all, left: 0 };
  // What fits shrinks with the count: the largest count that fits, by halves.
  let fits = 0;
  let code = '';
  let over = list.names.length;
  while (over - fits > 1) {
    const mid = (fits + over) >> 1;
    const got = await first(mid);
    if (got === null) over = mid;
    else [fits, code] = [mid, got];
  }
  return { code, left: list.names.length - fits };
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

// The first DRV<n>- token of a paste: a sentence before it, quotes or a code
// block around it and a full stop after it are no part of it. A chat breaks
// long lines, so the next words made only of code characters may be the
// code's rest: each join is tried, longest first, a few at most.
const TOKEN = /DRV(\d+)-/;
const CODE_RUN = /^[A-Za-z0-9_-]*/;
const MAX_JOINS = 8;

function codeCandidates(text: string): { version: string; codes: string[] } | null {
  const m = TOKEN.exec(text);
  if (!m) return null;
  const words = text.slice(m.index + m[0].length).split(/\s+/);
  const parts: string[] = [];
  for (const word of words) {
    const run = CODE_RUN.exec(word)![0];
    if (run) parts.push(run);
    if (run.length !== word.length || parts.length === MAX_JOINS) break;
  }
  const codes = parts.map((_, i) => parts.slice(0, parts.length - i).join(''));
  return { version: m[1], codes: codes.length > 0 ? codes : [''] };
}

// One candidate's list, or the reason it is refused.
async function decodeCode(code: string, v2: boolean): Promise<Decoded> {
  const bytes = fromBase64url(code);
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
  if (bad !== undefined) return { error: `В коде есть неверное имя мода «${isolated(bad)}» — такой код Дравна не примет.` };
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

export async function decodeList(input: string): Promise<Decoded> {
  if (input.length > MAX_CODE_CHARS) return { error: CODE_ERRORS.tooLong };
  if (input.trim() === '') return { error: CODE_ERRORS.empty };
  const found = codeCandidates(input);
  if (!found) return { error: CODE_ERRORS.prefix };
  // DRV1 and DRV2 are ours; a larger number is a later Dravna's, anything else a damaged code.
  const { version, codes } = found;
  if (version !== '1' && version !== '2')
    return { error: /^[1-9]\d*$/.test(version) ? CODE_ERRORS.newer : CODE_ERRORS.damaged };
  let first: Decoded | null = null;
  for (const code of codes) {
    const got = await decodeCode(code, version === '2');
    if (got.error !== CODE_ERRORS.damaged) return got;
    first ??= got;
  }
  return first!;
}

// A code for another game is refused: its mods would go into this game's folder.
export function wrongGame(list: SharedList, gameId: string, games: Game[]): string {
  if (list.gameId === gameId) return '';
  const name = games.find((g) => g.id === list.gameId)?.name;
  if (name) return `Это код для игры ${name}. Выберите её в списке слева и вставьте код там.`;
  return `Это код для игры, которой нет в каталоге Дравны (${list.gameId}).`;
}
