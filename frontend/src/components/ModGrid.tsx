import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import type { Game, GameState, Mod, Update } from '../types';
import { isDisabled } from '../lib/deps';
import { PAGE_SIZE } from '../lib/mods';
import { isLoaderPackage } from '../lib/packages';
import { updateOf } from '../lib/updates';
import { gridWindow } from '../lib/virtual';
import { ModCard } from './ModCard';
import './ModGrid.css';

interface Props {
  mods: Mod[];
  visibleCount: number;
  installed: Record<string, string>;
  updates: Update[];
  installingPkg: string;
  canInstall: boolean;
  onOpen: (mod: Mod) => void;
  onInstall: (mod: Mod) => void;
  onUpdate: (mod: Mod) => void;
  onMore: (total: number) => void;
  gameState: GameState | null;
  // The game, whose mod loader gets no switch of its own.
  game: Game | null;
  onSwitch: (mod: Mod, on: boolean) => void;
}

function Marker({ total, visibleCount, onMore }: { total: number; visibleCount: number; onMore: (n: number) => void }) {
  const ref = useRef<HTMLDivElement>(null);
  // A fresh observer per page: observe() reports the current state at once,
  // so a marker still in range after a page is added asks for the next one.
  useEffect(() => {
    const el = ref.current;
    if (!el || typeof IntersectionObserver === 'undefined') return;
    const io = new IntersectionObserver(
      (entries) => {
        if (entries.some((e) => e.isIntersecting)) onMore(total);
      },
      { rootMargin: '600px' },
    );
    io.observe(el);
    return () => io.disconnect();
  }, [total, visibleCount]);
  return <div class="more" ref={ref} aria-hidden="true" />;
}

// The drawn part of the grid and the measures it was taken with.
interface Band {
  start: number;
  end: number;
  columns: number;
  pitch: number;
}

function scrollParent(el: HTMLElement): HTMLElement | null {
  for (let p = el.parentElement; p; p = p.parentElement) if (/auto|scroll/.test(getComputedStyle(p).overflowY)) return p;
  return null;
}

// Keeps only the cards near the visible rows in the document, so a catalogue
// scrolled thousands of cards deep costs no more than its first page.
function useBand(grid: { current: HTMLDivElement | null }, count: number): Band {
  const [band, setBand] = useState<Band>({ start: 0, end: PAGE_SIZE, columns: 1, pitch: 0 });
  useLayoutEffect(() => {
    const el = grid.current;
    const scroller = el && scrollParent(el);
    if (!el || !scroller) return;
    const measure = () => {
      const style = getComputedStyle(el);
      const columns = Math.max(1, style.gridTemplateColumns.split(' ').length);
      const first = el.firstElementChild as HTMLElement | null;
      const pitch = first ? first.offsetHeight + (parseFloat(style.rowGap) || 0) : 0;
      const top = scroller.getBoundingClientRect().top - el.getBoundingClientRect().top;
      const [start, end] = gridWindow(count, columns, pitch, top, scroller.clientHeight, PAGE_SIZE);
      setBand((b) =>
        b.start === start && b.end === end && b.columns === columns && b.pitch === pitch ? b : { start, end, columns, pitch },
      );
    };
    measure();
    scroller.addEventListener('scroll', measure, { passive: true });
    window.addEventListener('resize', measure);
    return () => {
      scroller.removeEventListener('scroll', measure);
      window.removeEventListener('resize', measure);
    };
  }, [count]);
  return band;
}

export function ModGrid(props: Props) {
  const { mods, visibleCount, installed, updates, installingPkg, canInstall, onOpen, onInstall, onUpdate, onMore } = props;
  const count = Math.min(visibleCount, mods.length);
  const grid = useRef<HTMLDivElement>(null);
  const band = useBand(grid, count);
  // A band left over from a longer list starts again at the top until measured.
  const start = band.start < count ? band.start : 0;
  const end = Math.min(count, Math.max(band.end, start + PAGE_SIZE));
  const rows = (n: number) => Math.ceil(n / band.columns) * band.pitch;
  const spacers = { paddingTop: `${rows(start)}px`, paddingBottom: `${rows(count) - rows(end)}px` };
  return (
    <>
      <div class="grid" ref={grid} style={spacers}>
        {mods.slice(start, end).map((m) => (
          <ModCard
            key={m.pkg}
            mod={m}
            installedVersion={installed[m.pkg] ?? ''}
            update={updateOf(updates, m.pkg)}
            busy={installingPkg === m.pkg}
            disabled={!canInstall || (installingPkg !== '' && installingPkg !== m.pkg)}
            canInstall={canInstall}
            onOpen={onOpen}
            onInstall={onInstall}
            onUpdate={onUpdate}
            on={!isDisabled(props.gameState, m.pkg)}
            switchable={!isLoaderPackage(props.game, m.pkg)}
            onSwitch={props.onSwitch}
          />
        ))}
      </div>
      {mods.length > visibleCount && <Marker total={mods.length} visibleCount={visibleCount} onMore={onMore} />}
    </>
  );
}

export function Skeleton() {
  return (
    <div class="grid" aria-hidden="true">
      {Array.from({ length: 9 }, (_, i) => (
        <div class="skel" key={i} />
      ))}
    </div>
  );
}
