import type { Mod, Update } from '../types';
import { cardTag, firstChar, rarityClass, rarityLabel } from '../lib/mods';
import { Icon } from './Icon';
import { PackageSwitch } from './PackageSwitch';
import './ModCard.css';

interface Props {
  mod: Mod;
  installedVersion: string;
  // A newer release of the installed mod, if there is one.
  update: Update | undefined;
  busy: boolean;
  disabled: boolean;
  canInstall: boolean;
  onOpen: (mod: Mod) => void;
  onInstall: (mod: Mod) => void;
  onUpdate: (mod: Mod) => void;
  // Whether the installed mod is switched on, whether it has a switch (the
  // game's mod loader has none), and the switch.
  on: boolean;
  switchable: boolean;
  onSwitch: (mod: Mod, on: boolean) => void;
}

function StateControl({ mod, installedVersion, update, busy, disabled, canInstall, onInstall, onUpdate }: Props) {
  if (installedVersion && update)
    return (
      <button
        type="button"
        class={`upd${busy ? ' busy' : ''}`}
        aria-label={`Обновить до ${update.latest}: ${mod.name}`}
        title={`Установлена версия ${installedVersion}`}
        disabled={busy || disabled}
        onClick={() => onUpdate(mod)}
      >
        {/* The version stays while it installs, so the button keeps its width. */}
        {busy ? <span class="spin get-spin" aria-hidden="true" /> : <b>Обновить</b>}{' '}
        <span class="upd-ver" title={`до ${update.latest}`}>
          до {update.latest}
        </span>
      </button>
    );
  if (installedVersion)
    return (
      <span class="badge" role="img" aria-label={`Установлен, версия ${installedVersion}`} title={`Установлен, версия ${installedVersion}`}>
        <Icon name="check" size={16} />
      </span>
    );
  return (
    <button
      type="button"
      class={`get${busy ? ' busy' : ''}`}
      aria-label={`Установить ${mod.name}`}
      title={canInstall ? 'Установить' : 'Сначала найдите игру'}
      disabled={busy || disabled}
      onClick={() => onInstall(mod)}
    >
      {busy ? <span class="spin get-spin" aria-hidden="true" /> : <Icon name="download" size={16} />}
    </button>
  );
}

export function ModCard(props: Props) {
  const { mod, onOpen, installedVersion, on, switchable, busy, disabled, onSwitch } = props;
  const tag = cardTag(mod);
  const rarity = rarityLabel(mod.rarity);
  return (
    <div class={`card ${rarityClass(mod.rarity)}${installedVersion && !on ? ' off' : ''}`}>
      <button type="button" class="card-open" aria-label={`Подробнее о ${mod.name}`} onClick={() => onOpen(mod)} />
      <span class="slot">
        {/* The shown size (the slot's inside) lets the page lay the card out before the icon comes;
            a card off screen fetches and decodes its icon only when scrolled near. */}
        {mod.icon ? (
          <img src={mod.icon} alt="" width={48} height={48} decoding="async" loading="lazy" />
        ) : (
          <span class="head">{firstChar(mod.name)}</span>
        )}
        <span class="corner" />
      </span>
      <span class="card-body">
        <span class="head card-name" title={mod.name}>
          {mod.name}
        </span>
        <span class="card-desc">{mod.desc}</span>
        <span class="card-meta">
          {rarity && (
            <span class="rar">
              <i />
              {rarity}
            </span>
          )}
          <span class="num">{mod.dlText}</span>
          {tag && (
            <span class="card-tag" title={tag}>
              {tag}
            </span>
          )}
        </span>
      </span>
      {installedVersion && switchable && (
        <PackageSwitch mod={mod} on={on} disabled={busy || disabled} onSwitch={onSwitch} />
      )}
      <StateControl {...props} />
    </div>
  );
}
