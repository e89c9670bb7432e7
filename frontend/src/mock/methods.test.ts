/// <reference types="node" />
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { ARGUMENT_COUNTS } from './methods';
import { createWorld } from './world';

// The native method table as written: {"Name", op<P1, P2, ...>(&App::Name)}.
function nativeTable(): Record<string, number> {
  const text = readFileSync(new URL('../../../application/api.cpp', import.meta.url), 'utf8');
  const table: Record<string, number> = {};
  for (const [, name, params] of text.matchAll(/\{"(\w+)",\s*op<(.*?)>\(&App::\w+\)\}/g)) {
    // Top-level commas only: a parameter may be a template itself.
    let depth = 0;
    let commas = 0;
    for (const ch of params) {
      if (ch === '<') depth++;
      else if (ch === '>') depth--;
      else if (ch === ',' && depth === 0) commas++;
    }
    table[name] = params.trim() === '' ? 0 : commas + 1;
  }
  return table;
}

describe('the mock takes the calls the native method table takes', () => {
  it('names every method with its argument count', () => {
    const native = nativeTable();
    expect(Object.keys(native).length).toBeGreaterThan(20);
    expect(native.SetConfig).toBe(4);
    expect({ ...ARGUMENT_COUNTS }).toEqual(native);
  });

  const world = createWorld({ stepMs: 0 }, () => {});
  it.each(Object.entries(ARGUMENT_COUNTS))('%s: refuses one argument too few or too many, as the native side does', async (method, n) => {
    const refusal = `неверные аргументы вызова ${method}`;
    for (const count of [n - 1, n + 1].filter((c) => c >= 0))
      await expect(world.handle(method, Array(count).fill('lethal-company'))).rejects.toThrow(refusal);
  });

  it('refuses a method the table lacks, whatever its arguments', async () => {
    await expect(world.handle('toString', [])).rejects.toThrow('неизвестная операция toString');
    await expect(world.handle('Delete', ['lethal-company'])).rejects.toThrow('неизвестная операция Delete');
  });

  it('answers a call with the right count', async () => {
    await expect(world.handle('GameState', ['lethal-company'])).resolves.toMatchObject({ found: true });
    await expect(world.handle('Games', [])).resolves.toHaveLength(7);
  });
});
