import type { Tab } from '../lib/mods';
import { useActions, usePage } from '../lib/page';
import { groupDigits } from '../lib/numbers';
import { installedCount } from '../lib/state';
import { CodeButton } from './CodeButton';
import { Icon } from './Icon';
import './ToolRow.css';

const TAB_KEYS: Record<string, Tab | 'other'> = {
  ArrowLeft: 'other',
  ArrowRight: 'other',
  Home: 'catalogue',
  End: 'installed',
};

export function ToolRow() {
  const actions = useActions();
  const [tab, total, installed, query, libraries] = usePage(
    (s) => [s.tab, s.mods.length, installedCount(s), s.modQuery, s.librariesShown] as const,
  );
  // Arrow keys move between the two tabs, as in any tab list; Tab leaves it.
  const onKey = (e: KeyboardEvent) => {
    const to = TAB_KEYS[e.key];
    if (!to) return;
    e.preventDefault();
    const next = to === 'other' ? (tab === 'catalogue' ? 'installed' : 'catalogue') : to;
    actions.setTab(next);
    document.getElementById(`tab-${next}`)?.focus();
  };
  const tabBtn = (which: Tab, label: string, n: number) => (
    <button
      type="button"
      role="tab"
      id={`tab-${which}`}
      aria-controls="mods-panel"
      aria-selected={tab === which}
      tabIndex={tab === which ? 0 : -1}
      class={`tab${tab === which ? ' cur' : ''}`}
      onClick={() => actions.setTab(which)}
      onKeyDown={onKey}
    >
      {label}
      <span class="tab-n">{groupDigits(n)}</span>
    </button>
  );
  return (
    <div class="tools">
      <div class="tabs" role="tablist">
        {tabBtn('catalogue', 'Каталог', total)}
        {tabBtn('installed', 'Установлено', installed)}
      </div>
      {tab === 'catalogue' && (
        <button type="button" class={`chip${libraries ? ' on' : ''}`} aria-pressed={libraries} onClick={actions.toggleLibraries}>
          Библиотеки
        </button>
      )}
      <label class="searchbox mod-search">
        <Icon name="search" size={16} />
        <input
          type="text"
          placeholder="Поиск модов"
          aria-label="Поиск модов"
          value={query}
          onInput={(e) => actions.setModQuery(e.currentTarget.value)}
        />
      </label>
      <CodeButton />
    </div>
  );
}
