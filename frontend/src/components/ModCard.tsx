import type { Mod } from '../types';
import { cardTag, firstChar, rarityClass, rarityLabel } from '../lib/mods';
import { Icon } from './Icon';
import './ModCard.css';

interface Props {
  mod: Mod;
  installedVersion: string;
  busy: boolean;
  disabled: boolean;
  canInstall: boolean;
  onOpen: (mod: Mod) => void;
  onInstall: (mod: Mod) => void;
}

export function ModCard({ mod, installedVersion, busy, disabled, canInstall, onOpen, onInstall }: Props) {
  const tag = cardTag(mod);
  const rarity = rarityLabel(mod.rarity);
  return (
    <div class={`card ${rarityClass(mod.rarity)}`}>
      <button type="button" class="card-open" aria-label={`Подробнее о ${mod.name}`} onClick={() => onOpen(mod)} />
      <span class="slot">
        {mod.icon ? <img src={mod.icon} alt="" loading="lazy" /> : <span class="head">{firstChar(mod.name)}</span>}
        <span class="corner" />
      </span>
      <span class="card-body">
        <span class="head card-name">{mod.name}</span>
        <span class="card-desc">{mod.desc}</span>
        <span class="card-meta">
          {rarity && (
            <span class="rar">
              <i />
              {rarity}
            </span>
          )}
          <span class="num">{mod.dlText}</span>
          {tag && <span class="card-tag">{tag}</span>}
        </span>
      </span>
      {installedVersion ? (
        <span class="badge" title={`Установлен, версия ${installedVersion}`}>
          <Icon name="check" size={16} />
        </span>
      ) : (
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
      )}
    </div>
  );
}
