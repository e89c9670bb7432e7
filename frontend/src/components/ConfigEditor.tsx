import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { ConfigEditor as Editor } from '../lib/configEditor';
import {
  changesOf,
  controlOf,
  editKey,
  flagsOf,
  rangeText,
  rowsOf,
  sliderOf,
  sliderText,
  toggleFlag,
  valueProblem,
  type ConfigEntry,
  type Row,
} from '../lib/configs';
import { useReturnFocus } from '../lib/useReturnFocus';
import { useStore } from '../lib/useStore';
import { offsetsOf, visibleRows } from '../lib/virtual';
import { Icon } from './Icon';
import './ConfigEditor.css';

const rowId = (r: Row) => (r.kind === 'section' ? `s\u0000${r.name}` : `e\u0000${r.section}\u0000${r.entry.key}`);
// A first guess until the row has been drawn and measured.
const guess = (r: Row) => (r.kind === 'section' ? 48 : 96 + 20 * (r.entry.description?.length ?? 0));

interface EntryProps {
  section: string;
  entry: ConfigEntry;
  value: string;
  onEdit: (section: string, key: string, value: string) => void;
}

function Control({ section, entry, value, onEdit }: EntryProps) {
  const set = (v: string) => onEdit(section, entry.key, v);
  const label = entry.key;
  switch (controlOf(entry)) {
    case 'switch': {
      const on = value === 'true';
      return (
        <button type="button" class={`cfg-switch${on ? ' on' : ''}`} role="switch" aria-checked={on} aria-label={label} onClick={() => set(on ? 'false' : 'true')}>
          <i />
        </button>
      );
    }
    case 'select': {
      const list = entry.values ?? [];
      return (
        <select class="cfg-in" aria-label={label} value={value} onChange={(e) => set(e.currentTarget.value)}>
          {!list.includes(value) && <option value={value}>{value}</option>}
          {list.map((v) => (
            <option key={v} value={v}>
              {v}
            </option>
          ))}
        </select>
      );
    }
    case 'flags': {
      const on = new Set(flagsOf(value).map((v) => v.toLowerCase()));
      return (
        <div class="cfg-flags" role="group" aria-label={label}>
          {(entry.values ?? []).map((v) => (
            <label key={v}>
              <input type="checkbox" checked={on.has(v.toLowerCase())} onChange={(e) => set(toggleFlag(entry, value, v, e.currentTarget.checked))} />
              {v}
            </label>
          ))}
        </div>
      );
    }
    case 'number': {
      const slider = sliderOf(entry);
      const range = rangeText(entry);
      return (
        <div class="cfg-num">
          <input class="cfg-in" type="text" inputMode="decimal" aria-label={label} value={value} onInput={(e) => set(e.currentTarget.value)} />
          {range && <span class="cfg-type">{range}</span>}
          {slider && (
            <input
              type="range"
              aria-label={`${label}: ползунок`}
              min={slider.min}
              max={slider.max}
              step={slider.step}
              value={Number(value)}
              onInput={(e) => set(sliderText(e.currentTarget.value, slider.step))}
            />
          )}
        </div>
      );
    }
    default:
      return value.includes('\n') ? (
        <textarea class="cfg-in" rows={3} aria-label={label} value={value} onInput={(e) => set(e.currentTarget.value)} />
      ) : (
        <input class="cfg-in" type="text" aria-label={label} value={value} onInput={(e) => set(e.currentTarget.value)} />
      );
  }
}

function Entry(props: EntryProps) {
  const { section, entry, value, onEdit } = props;
  const problem = valueProblem(entry, value);
  const changed = value !== entry.value;
  return (
    <div class={`cfg-entry${changed ? ' changed' : ''}`}>
      <div class="cfg-head">
        <b class="cfg-key">{entry.key}</b>
        {entry.type && <span class="cfg-type">{entry.type}</span>}
        <button
          type="button"
          class="cfg-reset"
          disabled={!entry.hasDefault || value === entry.default}
          title={entry.hasDefault ? `По умолчанию: ${entry.default || '(пусто)'}` : 'Значение по умолчанию не указано'}
          onClick={() => onEdit(section, entry.key, entry.default)}
        >
          По умолчанию
        </button>
      </div>
      {(entry.description ?? []).map((d, i) => (
        <p key={i} class="cfg-desc">
          {d}
        </p>
      ))}
      <Control {...props} />
      {problem && <p class="cfg-bad">{problem}</p>}
    </div>
  );
}

export function ConfigEditor({ editor }: { editor: Editor }) {
  const s = useStore(editor.store);
  useReturnFocus();
  const listRef = useRef<HTMLDivElement>(null);
  const searchRef = useRef<HTMLInputElement>(null);
  // Keyboard users land in the editor, on its search.
  useEffect(() => searchRef.current?.focus({ preventScroll: true }), []);
  const heights = useRef(new Map<string, number>());
  const [view, setView] = useState({ top: 0, height: 600 });
  const [, remeasured] = useState(0);

  const rows = useMemo(() => rowsOf(s.doc, s.query), [s.doc, s.query]);
  const offsets = offsetsOf(rows.map((r) => heights.current.get(rowId(r)) ?? guess(r)));
  const [first, last] = visibleRows(offsets, view.top, view.height);
  const files = s.pkg ? s.files.filter((f) => f.package.toLowerCase() === s.pkg.toLowerCase()) : s.files;
  const changes = changesOf(s.doc, s.edits).length;

  // Rows drawn for the first time are measured, and the list laid out again.
  useLayoutEffect(() => {
    const list = listRef.current;
    if (!list) return;
    let moved = false;
    for (const el of Array.from(list.querySelectorAll<HTMLElement>('[data-row]'))) {
      const id = el.dataset.row!;
      const h = el.offsetHeight;
      if (h > 0 && heights.current.get(id) !== h) {
        heights.current.set(id, h);
        moved = true;
      }
    }
    if (moved) remeasured((n) => n + 1);
  });
  useLayoutEffect(() => {
    const list = listRef.current;
    if (list) setView({ top: list.scrollTop, height: list.clientHeight });
  }, [s.doc]);

  // Escape closes the editor only, not the details panel below it: taken
  // while it goes down to the focused control, before the panel's handler.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.stopPropagation();
      editor.close();
    };
    document.addEventListener('keydown', onKey, true);
    return () => document.removeEventListener('keydown', onKey, true);
  }, [editor]);

  return (
    <>
      <div class="backdrop cfg-back" onClick={editor.close} />
      <div class="cfg" role="dialog" aria-label="Настройки модов">
        <button type="button" class="x" aria-label="Закрыть настройки" onClick={editor.close}>
          <Icon name="close" />
        </button>
        <div class="cfg-top">
          <h2 class="head">{s.pkg ? 'Настройки' : 'Настройки модов'}</h2>
          {files.length > 1 ? (
            <select class="cfg-in cfg-file" aria-label="Файл настроек" value={s.path} onChange={(e) => void editor.openFile(e.currentTarget.value)}>
              {files.map((f) => (
                <option key={f.path} value={f.path}>
                  {f.title}
                  {f.version ? ` ${f.version}` : ''}
                </option>
              ))}
            </select>
          ) : (
            s.doc && <span class="cfg-file">{s.doc.title}</span>
          )}
          <label class="cfg-search">
            <Icon name="search" size={16} />
            <input ref={searchRef} type="search" placeholder="Поиск по настройкам" aria-label="Поиск по настройкам" value={s.query} onInput={(e) => editor.setQuery(e.currentTarget.value)} />
          </label>
          <button type="button" class="pill small light" disabled={!s.doc || s.saving || changes === 0} onClick={() => void editor.save()}>
            {s.saving ? 'Сохраняю…' : 'Сохранить'}
          </button>
        </div>
        {s.doc && <p class="cfg-path">{s.doc.path}</p>}
        {s.note && (
          <p class={`cfg-note${s.noteError ? ' bad' : ''}`} role="status">
            {s.note}
          </p>
        )}
        <div class="cfg-list" ref={listRef} onScroll={(e) => setView({ top: e.currentTarget.scrollTop, height: e.currentTarget.clientHeight })}>
          {s.loading && <p class="cfg-msg">Читаю настройки…</p>}
          {s.error && <p class="cfg-msg">{s.error}</p>}
          {s.doc && rows.length === 0 && <p class="cfg-msg">{s.query ? 'Ничего не нашлось' : 'В файле нет настроек.'}</p>}
          <div style={{ height: `${offsets[rows.length]}px`, position: 'relative' }}>
            {rows.slice(first, last).map((r, i) => {
              const id = rowId(r);
              return (
                <div key={id} data-row={id} class="cfg-row" style={{ top: `${offsets[first + i]}px` }}>
                  {r.kind === 'section' ? (
                    <h3 class="cfg-sec">{r.name || 'Без раздела'}</h3>
                  ) : (
                    <Entry section={r.section} entry={r.entry} value={s.edits[editKey(r.section, r.entry.key)] ?? r.entry.value} onEdit={editor.edit} />
                  )}
                </div>
              );
            })}
          </div>
        </div>
      </div>
    </>
  );
}
