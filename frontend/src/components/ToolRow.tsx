import type { Tab } from '../lib/mods';
import { useActions, usePage } from '../lib/page';
import { installedCount } from '../lib/state';
import { Icon } from './Icon';
import './ToolRow.css';

export function ToolRow() {
  const actions = useActions();
  const [tab, total, installed, query, libraries] = usePage(
    (s) => [s.tab, s.mods.length, installedCount(s), s.modQuery, s.librariesShown] as const,
  );
  const tabBtn = (which: Tab, label: string, n: number) => (
    <button
      type="button"
      role="tab"
      aria-selected={tab === which}
      class={`tab${tab === which ? ' cur' : ''}`}
      onClick={() => actions.setTab(which)}
    >
      {label}
      <span class="tab-n">{n}</span>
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
    </div>
  );
}
