// @vitest-environment happy-dom
import { render } from 'preact';
import { describe, expect, it } from 'vitest';
import type { Mod, Update } from '../types';
import { ModCard } from './ModCard';

const mod: Mod = { slug: 's', name: 'MoreCompany', author: 'a', pkg: 'Kovrik-MoreCompany', version: '1.0.0', desc: '', dlText: '1', rarity: 'common', lib: false };
const update: Update = { name: 'Kovrik-MoreCompany', installed: '0.9.1', latest: '1.0.0', explicit: true };

function card(installedVersion: string, upd: Update | undefined, busy = false, on = true, switchable = true) {
  const root = document.createElement('div');
  const pressed: string[] = [];
  render(
    <ModCard
      mod={mod}
      installedVersion={installedVersion}
      update={upd}
      busy={busy}
      disabled={false}
      canInstall
      onOpen={() => pressed.push('open')}
      onInstall={() => pressed.push('install')}
      onUpdate={() => pressed.push('update')}
      on={on}
      switchable={switchable}
      onSwitch={(_, next) => pressed.push(next ? 'switch on' : 'switch off')}
    />,
    root,
  );
  return { root, pressed };
}

describe('mod card state control', () => {
  it.each<[string, string, Update | undefined, string, string]>([
    // The name starts with the visible «Обновить до 1.0.0», so speech input finds it.
    ['a newer release replaces the installed mark', '0.9.1', update, 'Обновить до 1.0.0: MoreCompany', 'update'],
    ['installed and current: the mark', '1.0.0', undefined, '', ''],
    ['not installed: install, whatever an update says', '', update, 'Установить MoreCompany', 'install'],
  ])('%s', (_, installed, upd, label, press) => {
    const { root, pressed } = card(installed, upd);
    const button = root.querySelector<HTMLButtonElement>('.upd, .get');
    expect(button?.getAttribute('aria-label') ?? '').toBe(label);
    expect(root.querySelector('.badge') !== null).toBe(label === '');
    button?.click();
    expect(pressed).toEqual(press ? [press] : []);
  });

  it('shows the new version on the card and a spinner while it installs', () => {
    expect(card('0.9.1', update).root.querySelector('.upd')?.textContent).toBe('Обновить до 1.0.0');
    const busy = card('0.9.1', update, true).root.querySelector<HTMLButtonElement>('.upd');
    expect(busy?.disabled).toBe(true);
    expect(busy?.querySelector('.spin')).not.toBeNull();
  });
});

describe('mod card switch', () => {
  it.each<[string, boolean, string, string]>([
    ['on', true, 'Включён', 'switch off'],
    ['off, dimmed', false, 'Выключен', 'switch on'],
  ])('an installed mod switched %s announces its state', (_, on, text, press) => {
    const { root, pressed } = card('1.0.0', undefined, false, on);
    const sw = root.querySelector<HTMLButtonElement>('[role="switch"]')!;
    expect(sw.getAttribute('aria-checked')).toBe(String(on));
    expect(sw.getAttribute('aria-label')).toBe(`${text}: MoreCompany`);
    expect(sw.textContent).toBe(text);
    expect(root.querySelector('.card')!.classList.contains('off')).toBe(!on);
    sw.click();
    expect(pressed).toEqual([press]);
  });

  it('is not there where the grid says the mod has none (the mod loader, which «Моды включены» switches)', () => {
    const { root } = card('5.4', undefined, false, true, false);
    expect(root.querySelector('.badge')).not.toBeNull();
    expect(root.querySelector('[role="switch"]')).toBeNull();
  });

  it('is not there for a mod that is not installed, and waits while the mod installs', () => {
    expect(card('', undefined).root.querySelector('[role="switch"]')).toBeNull();
    expect(card('1.0.0', undefined, true).root.querySelector<HTMLButtonElement>('[role="switch"]')?.disabled).toBe(true);
  });
});

describe('mod card icon', () => {
  // The slot's inside is 48 px: the page lays the card out before the icon comes,
  // and a card off screen fetches and decodes its icon only when scrolled near.
  it('carries its shown size, decodes apart and loads lazily', () => {
    const root = document.createElement('div');
    render(<ModCard mod={{ ...mod, icon: 'https://example.invalid/icon.png' }} installedVersion="" update={undefined} busy={false}
      disabled={false} canInstall onOpen={() => {}} onInstall={() => {}} onUpdate={() => {}} on switchable onSwitch={() => {}} />, root);
    const img = root.querySelector('.slot img');
    expect(img && ['width', 'height', 'decoding', 'loading'].map((a) => img.getAttribute(a))).toEqual(['48', '48', 'async', 'lazy']);
  });

  it('gives way to the first letter when the catalogue has none', () => {
    const { root } = card('', undefined);
    expect(root.querySelector('.slot img')).toBeNull();
    expect(root.querySelector('.slot .head')?.textContent).toBe('M');
  });
});
