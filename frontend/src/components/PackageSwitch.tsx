import type { Mod } from '../types';
import './PackageSwitch.css';

interface Props {
  mod: Mod;
  on: boolean;
  disabled: boolean;
  onSwitch: (mod: Mod, on: boolean) => void;
}

// One installed mod's own switch; the state is announced through aria-checked.
export function PackageSwitch({ mod, on, disabled, onSwitch }: Props) {
  const label = on ? 'Включён' : 'Выключен';
  return (
    <button
      type="button"
      class={`pkg-switch${on ? ' on' : ''}`}
      role="switch"
      aria-checked={on}
      aria-label={`${label}: ${mod.name}`}
      disabled={disabled}
      onClick={() => onSwitch(mod, !on)}
    >
      <span class="track" aria-hidden="true">
        <span class="knob" />
      </span>
      {label}
    </button>
  );
}
