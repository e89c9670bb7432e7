// @vitest-environment happy-dom
import { render } from 'preact';
import { describe, expect, it } from 'vitest';
import type { Mod, Update } from '../types';
import { ModCard } from './ModCard';

const mod: Mod = { slug: 's', name: 'MoreCompany', author: 'a', pkg: 'Kovrik-MoreCompany', version: '1.0.0', desc: '', dlText: '1', rarity: 'common', lib: false };
const update: Update = { name: 'Kovrik-MoreCompany', installed: '0.9.1', latest: '1.0.0', explicit: true };

function card(installedVersion: string, upd: Update | undefined, busy = false) {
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
    />,
    root,
  );
  return { root, pressed };
}

describe('mod card state control', () => {
  it.each<[string, string, Update | undefined, string, string]>([
    ['a newer release replaces the installed mark', '0.9.1', update, 'Обновить MoreCompany до 1.0.0', 'update'],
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
    expect(card('0.9.1', update).root.querySelector('.upd')?.textContent).toBe('Обновитьдо 1.0.0');
    const busy = card('0.9.1', update, true).root.querySelector<HTMLButtonElement>('.upd');
    expect(busy?.disabled).toBe(true);
    expect(busy?.querySelector('.spin')).not.toBeNull();
  });
});
