// BepInEx config files as Configs, Config and SetConfig answer them, and the
// rules of the editor's controls: which control a setting gets and which
// texts it may take (the native side checks them again before writing).

export interface ConfigFileInfo {
  path: string;
  title: string;
  plugin: string;
  version: string;
  guid: string;
  package: string;
}

export interface ConfigEntry {
  key: string;
  value: string;
  description: string[] | null;
  type: string;
  default: string;
  hasDefault: boolean;
  min: string;
  max: string;
  values: string[] | null;
  flags: boolean;
}

export interface ConfigSection {
  name: string;
  entries: ConfigEntry[] | null;
}

export interface ConfigDocument {
  path: string;
  title: string;
  plugin: string;
  version: string;
  guid: string;
  modified: string;
  sections: ConfigSection[] | null;
}

export interface ConfigChange {
  section: string;
  key: string;
  value: string;
}

export type Control = 'switch' | 'number' | 'select' | 'flags' | 'text';

// Kept as text: the 64-bit bounds are beyond a double's exact integers.
const INTEGERS: Record<string, [string, string]> = {
  Byte: ['0', '255'],
  SByte: ['-128', '127'],
  Int16: ['-32768', '32767'],
  UInt16: ['0', '65535'],
  Int32: ['-2147483648', '2147483647'],
  UInt32: ['0', '4294967295'],
  Int64: ['-9223372036854775808', '9223372036854775807'],
  UInt64: ['0', '18446744073709551615'],
};
const FLOATS = new Set(['Single', 'Double', 'Decimal']);

export const isInteger = (e: ConfigEntry) => e.type in INTEGERS;
export const isNumber = (e: ConfigEntry) => isInteger(e) || FLOATS.has(e.type);
const listOf = (e: ConfigEntry) => e.values ?? [];

export function controlOf(e: ConfigEntry): Control {
  if (e.type === 'Boolean') return 'switch';
  if (listOf(e).length > 0) return e.flags ? 'flags' : 'select';
  if (isNumber(e)) return 'number';
  return 'text';
}

// The range the file gives, else the type's own for integers.
export function rangeOf(e: ConfigEntry): { min: number; max: number } | null {
  if (e.min !== '' && e.max !== '') {
    const min = Number(e.min);
    const max = Number(e.max);
    if (Number.isFinite(min) && Number.isFinite(max) && min <= max) return { min, max };
  }
  const own = INTEGERS[e.type];
  return own ? { min: Number(own[0]), max: Number(own[1]) } : null;
}

// The range the file gives, shown beside a number field.
export function rangeText(e: ConfigEntry): string {
  return isNumber(e) && e.min !== '' && e.max !== '' ? `от ${e.min} до ${e.max}` : '';
}

// A slider only for a range the file gives that a hand can cover: up to 200
// whole steps, or any range of fractions (in hundredths).
export function sliderOf(e: ConfigEntry): { min: number; max: number; step: number } | null {
  if (e.min === '' || e.max === '' || !isNumber(e)) return null;
  const r = rangeOf(e);
  if (!r || r.max === r.min) return null;
  if (isInteger(e)) return r.max - r.min <= 200 ? { ...r, step: 1 } : null;
  // A round step near a hundredth of the range: 0.01 for 0..1, 0.1 for 0..20.
  return { ...r, step: 10 ** Math.floor(Math.log10((r.max - r.min) / 100)) };
}

// A slider's position as a value: to the step's digits, so no binary
// fraction such as 0.30000000000000004 reaches the file.
export function sliderText(position: string, step: number): string {
  const digits = Math.max(0, -Math.floor(Math.log10(step)));
  return String(Number(Number(position).toFixed(digits)));
}

const INTEGER_TEXT = /^-?\d+$/;
const FLOAT_TEXT = /^-?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$/;
const DECIMAL_TEXT = /^-?(\d+\.?\d*|\.\d+)$/;

function big(text: string, fallback: string): bigint {
  return INTEGER_TEXT.test(text) ? BigInt(text) : BigInt(fallback);
}

function numberProblem(e: ConfigEntry, text: string): string {
  const own = INTEGERS[e.type];
  if (own) {
    const lo = BigInt(own[0]);
    const hi = BigInt(own[1]);
    const min = e.min !== '' ? big(e.min, own[0]) : lo;
    const max = e.max !== '' ? big(e.max, own[1]) : hi;
    const n = INTEGER_TEXT.test(text) ? BigInt(text) : null;
    const ok = n !== null && n >= lo && n <= hi && n >= min && n <= max;
    return ok ? '' : `Нужно целое число от ${min < lo ? lo : min} до ${max > hi ? hi : max}`;
  }
  const r = rangeOf(e);
  const n = Number(text);
  const pattern = e.type === 'Decimal' ? DECIMAL_TEXT : FLOAT_TEXT;
  const ok = pattern.test(text) && Number.isFinite(n) && (!r || (n >= r.min && n <= r.max));
  return ok ? '' : `Нужно число с точкой, например 0.5${r ? `, от ${e.min} до ${e.max}` : ''}`;
}

// What is wrong with the text as the setting's value, or '' when nothing is.
export function valueProblem(e: ConfigEntry, text: string): string {
  if (e.type !== 'String' && /[\u0000-\u001f\u007f]/.test(text)) return 'Значение должно быть одной строкой';
  if (text !== text.trim()) return 'Значение не может начинаться или кончаться пробелом';
  const list = listOf(e);
  if (e.type === 'Boolean') return text === 'true' || text === 'false' ? '' : 'Допустимо true или false';
  if (isNumber(e)) {
    const p = numberProblem(e, text);
    if (p || list.length === 0) return p;
  }
  if (list.length > 0) {
    if (e.flags) {
      const parts = text.split(',').map((p) => p.trim().toLowerCase());
      const known = new Set(list.map((v) => v.toLowerCase()));
      return parts.every((p) => known.has(p)) ? '' : `Отметьте одно или несколько значений: ${list.join(', ')}`;
    }
    const found = e.type === 'String' ? list.includes(text) : list.some((v) => v.toLowerCase() === text.toLowerCase());
    return found ? '' : `Допустимые значения: ${list.join(', ')}`;
  }
  return '';
}

export function flagsOf(value: string): string[] {
  return value
    .split(',')
    .map((p) => p.trim())
    .filter((p) => p !== '');
}

// The flags text with one name set or cleared, in the list's order.
export function toggleFlag(e: ConfigEntry, value: string, name: string, on: boolean): string {
  const set = new Set(flagsOf(value).map((p) => p.toLowerCase()));
  if (on) set.add(name.toLowerCase());
  else set.delete(name.toLowerCase());
  return listOf(e)
    .filter((v) => set.has(v.toLowerCase()))
    .join(', ');
}

export type Row =
  | { kind: 'section'; name: string }
  | { kind: 'entry'; section: string; entry: ConfigEntry };

const fold = (s: string) => s.toLocaleLowerCase('ru');

// The rows to show: sections with their entries, only those whose key or
// description holds the query when there is one.
export function rowsOf(doc: ConfigDocument | null, query: string): Row[] {
  const q = fold(query.trim());
  const rows: Row[] = [];
  for (const s of doc?.sections ?? []) {
    const entries = (s.entries ?? []).filter(
      (e) => !q || fold(e.key).includes(q) || (e.description ?? []).some((d) => fold(d).includes(q)),
    );
    if (entries.length === 0) continue;
    rows.push({ kind: 'section', name: s.name });
    for (const entry of entries) rows.push({ kind: 'entry', section: s.name, entry });
  }
  return rows;
}

export const editKey = (section: string, key: string) => `${section}\u0000${key}`;

// The edits that differ from the file, as SetConfig takes them.
export function changesOf(doc: ConfigDocument | null, edits: Record<string, string>): ConfigChange[] {
  const out: ConfigChange[] = [];
  for (const s of doc?.sections ?? [])
    for (const e of s.entries ?? []) {
      const v = edits[editKey(s.name, e.key)];
      if (v !== undefined && v !== e.value) out.push({ section: s.name, key: e.key, value: v });
    }
  return out;
}

// The configs that belong to an installed package.
export function filesOf(files: ConfigFileInfo[], pkg: string): ConfigFileInfo[] {
  return files.filter((f) => f.package !== '' && f.package.toLowerCase() === pkg.toLowerCase());
}
