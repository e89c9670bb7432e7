import { describe, expect, it } from 'vitest';
import { changesOf, controlOf, editKey, rangeText, rowsOf, sliderOf, sliderText, toggleFlag, valueProblem, type ConfigDocument, type ConfigEntry } from './configs';

function entry(type: string, more: Partial<ConfigEntry> = {}): ConfigEntry {
  return { key: 'Max Players', value: '', description: null, type, default: '', hasDefault: false, min: '', max: '', values: null, flags: false, ...more };
}

const weather = entry('WeatherMode', { values: ['Clear', 'Rain', 'Storm'] });
const hud = entry('HudElements', { values: ['None', 'Health', 'Stamina', 'Compass'], flags: true });

describe('controls', () => {
  it('fit the setting type', () => {
    expect(controlOf(entry('Boolean'))).toBe('switch');
    expect(controlOf(entry('Int32'))).toBe('number');
    expect(controlOf(entry('Decimal'))).toBe('number');
    expect(controlOf(weather)).toBe('select');
    expect(controlOf(entry('String', { values: ['English', 'Русский'] }))).toBe('select');
    expect(controlOf(hud)).toBe('flags');
    expect(controlOf(entry('String'))).toBe('text');
    expect(controlOf(entry('KeyboardShortcut'))).toBe('text');
    expect(controlOf(entry(''))).toBe('text');
  });

  it('show a number field\'s range as the file gives it', () => {
    expect(rangeText(entry('Int32', { min: '1', max: '50' }))).toBe('от 1 до 50');
    expect(rangeText(entry('Single', { min: '0.1', max: '2.5' }))).toBe('от 0.1 до 2.5');
    expect(rangeText(entry('Int32'))).toBe('');
    expect(rangeText(entry('String', { min: '0', max: '1' }))).toBe('');
  });

  it('turn a slider position into a value of the step\'s digits', () => {
    expect(sliderText('0.30000000000000004', 0.01)).toBe('0.3');
    expect(sliderText('1.2', 0.01)).toBe('1.2');
    expect(sliderText('7', 1)).toBe('7');
    expect(sliderText('1.25', 0.1)).toBe('1.3');
  });

  it('show a slider only for a short range the file gives', () => {
    expect(sliderOf(entry('Int32', { min: '1', max: '50' }))).toEqual({ min: 1, max: 50, step: 1 });
    expect(sliderOf(entry('Int32', { min: '0', max: '100000' }))).toBeNull();
    expect(sliderOf(entry('Int32'))).toBeNull();
    expect(sliderOf(entry('Single', { min: '0.5', max: '2' }))).toEqual({ min: 0.5, max: 2, step: 0.01 });
    expect(sliderOf(entry('Double', { min: '0', max: '20' }))).toEqual({ min: 0, max: 20, step: 0.1 });
    expect(sliderOf(entry('String', { min: '0', max: '1' }))).toBeNull();
  });
});

describe('value rules', () => {
  const cases: Array<[string, ConfigEntry, string, string]> = [
    ['bool', entry('Boolean'), 'true', ''],
    ['bool as a digit', entry('Boolean'), '1', 'Допустимо true или false'],
    ['int in range', entry('Int32', { min: '1', max: '50' }), '50', ''],
    ['int above range', entry('Int32', { min: '1', max: '50' }), '51', 'Нужно целое число от 1 до 50'],
    ['int with a fraction', entry('Int32'), '2.5', 'Нужно целое число от -2147483648 до 2147483647'],
    ['byte past its type', entry('Byte'), '256', 'Нужно целое число от 0 до 255'],
    ['long beyond a double', entry('Int64'), '9223372036854775807', ''],
    ['long past its type', entry('Int64'), '9223372036854775808', 'Нужно целое число от -9223372036854775808 до 9223372036854775807'],
    ['float', entry('Single', { min: '0', max: '2' }), '1.25', ''],
    ['float with a comma', entry('Single'), '0,5', 'Нужно число с точкой, например 0.5'],
    ['float out of range', entry('Double', { min: '0.1', max: '2.5' }), '3', 'Нужно число с точкой, например 0.5, от 0.1 до 2.5'],
    ['float exponent', entry('Double'), '1E-05', ''],
    ['decimal exponent', entry('Decimal'), '1E-05', 'Нужно число с точкой, например 0.5'],
    ['enum', weather, 'Rain', ''],
    ['enum letter case', weather, 'rain', ''],
    ['enum hint taken for a value', weather, 'Clear, Rain, Storm', 'Допустимые значения: Clear, Rain, Storm'],
    ['string list is exact', entry('String', { values: ['English'] }), 'english', 'Допустимые значения: English'],
    ['flags', hud, 'Health, Compass', ''],
    ['flags unknown', hud, 'Health, Radar', 'Отметьте одно или несколько значений: None, Health, Stamina, Compass'],
    ['flags none ticked', hud, '', 'Отметьте одно или несколько значений: None, Health, Stamina, Compass'],
    ['string line break', entry('String'), 'one\ntwo', ''],
    ['line break elsewhere', entry('KeyboardShortcut'), 'F5\nX = 1', 'Значение должно быть одной строкой'],
    ['edge space', entry('String'), ' hi', 'Значение не может начинаться или кончаться пробелом'],
    ['plain text', entry(''), 'anything = goes', ''],
  ];
  it.each(cases)('%s', (_name, e, text, problem) => {
    expect(valueProblem(e, text)).toBe(problem);
  });

  it('flags are ticked and cleared in the list order', () => {
    expect(toggleFlag(hud, 'Compass', 'Health', true)).toBe('Health, Compass');
    expect(toggleFlag(hud, 'Health, Compass', 'health', false)).toBe('Compass');
    expect(toggleFlag(hud, 'compass, Health', 'Stamina', true)).toBe('Health, Stamina, Compass');
  });
});

const doc: ConfigDocument = {
  path: 'BepInEx/config/a.cfg',
  title: 'A',
  plugin: 'A',
  version: '1.0',
  guid: 'a',
  modified: '1',
  sections: [
    { name: '', entries: [entry('', { key: 'Loose', value: '1' })] },
    { name: 'General', entries: [entry('Boolean', { key: 'Enabled', value: 'true', description: ['Turns the Mod on'] }), entry('Int32', { key: 'Count', value: '3' })] },
    { name: 'Empty', entries: null },
  ],
};

describe('rows and changes', () => {
  it('search keys and descriptions in any letter case', () => {
    expect(rowsOf(doc, '').map((r) => (r.kind === 'section' ? `[${r.name}]` : r.entry.key))).toEqual(['[]', 'Loose', '[General]', 'Enabled', 'Count']);
    expect(rowsOf(doc, 'MOD').map((r) => (r.kind === 'section' ? `[${r.name}]` : r.entry.key))).toEqual(['[General]', 'Enabled']);
    expect(rowsOf(doc, 'count ')).toHaveLength(2);
    expect(rowsOf(doc, 'nothing')).toEqual([]);
  });

  it('only values that differ from the file are sent', () => {
    const edits = { [editKey('General', 'Enabled')]: 'true', [editKey('General', 'Count')]: '4', [editKey('', 'Loose')]: '2', [editKey('Gone', 'X')]: '1' };
    expect(changesOf(doc, edits)).toEqual([
      { section: '', key: 'Loose', value: '2' },
      { section: 'General', key: 'Count', value: '4' },
    ]);
    expect(changesOf(doc, {})).toEqual([]);
  });
});
