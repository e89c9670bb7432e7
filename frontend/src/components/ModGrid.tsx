import { useEffect, useRef } from 'preact/hooks';
import type { GameState, Mod, Update } from '../types';
import { isDisabled } from '../lib/deps';
import { updateOf } from '../lib/updates';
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

export function ModGrid(props: Props) {
  const { mods, visibleCount, installed, updates, installingPkg, canInstall, onOpen, onInstall, onUpdate, onMore } = props;
  return (
    <>
      <div class="grid">
        {mods.slice(0, visibleCount).map((m) => (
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
