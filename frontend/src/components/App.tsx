import { useEffect, useRef } from 'preact/hooks';
import type { Actions } from '../lib/actions';
import { canInstall, installedMap, selectedGame, type PageState } from '../lib/state';
import type { Store } from '../lib/store';
import { useStore } from '../lib/useStore';
import { ErrorScreen } from './ErrorScreen';
import { GameList } from './GameList';
import { GamePage } from './GamePage';
import { LoadingScreen } from './LoadingScreen';
import { ModDetails } from './ModDetails';
import { OfferDialog } from './OfferDialog';
import { TitleBar } from './TitleBar';
import { Toast } from './Toast';
import './App.css';

interface Props {
  store: Store<PageState>;
  actions: Actions;
  contentRef: { current: HTMLElement | null };
}

export function App({ store, actions, contentRef }: Props) {
  const s = useStore(store);
  const game = selectedGame(s);
  const installed = installedMap(s);
  const ref = useRef<HTMLElement>(null);
  contentRef.current = ref.current;
  useEffect(() => {
    contentRef.current = ref.current;
  });

  const open = s.openMod && game ? s.openMod : null;
  // Escape closes the details panel, but never the offer dialog: that one must be answered.
  const closable = !!open && !s.offerDialogOpen;
  useEffect(() => {
    if (!closable) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') actions.closeDetails();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [closable]);

  let screen;
  if (s.loading && s.games.length === 0) screen = <LoadingScreen />;
  else if (s.loadError) screen = <ErrorScreen text={s.loadError} onRetry={actions.startUp} />;
  else
    screen = (
      <div class="main" inert={!!open}>
        <GameList s={s} actions={actions} />
        <main class="content" ref={ref}>
          {game && <GamePage s={s} game={game} actions={actions} />}
        </main>
      </div>
    );

  return (
    <>
      {/* The title bar stays usable under the details panel: the window can still be moved and closed. */}
      <div class="shell" inert={s.offerDialogOpen}>
        <TitleBar onMinimise={actions.minimise} onMaximise={actions.toggleMaximise} onClose={actions.quit} />
        {screen}
      </div>
      {open && game && (
        <div inert={s.offerDialogOpen}>
          <ModDetails
            mod={open}
            gameId={game.id}
            installedVersion={installed[open.pkg] ?? ''}
            busy={s.installingPkg === open.pkg}
            canInstall={canInstall(s)}
            onClose={actions.closeDetails}
            onInstall={actions.install}
            onRemove={actions.uninstall}
            onOpenAddress={actions.openUrl}
          />
        </div>
      )}
      <Toast progress={s.progress} message={s.message} />
      {s.offerDialogOpen && (
        <OfferDialog
          tick={s.offerTick}
          onToggle={actions.toggleOfferTick}
          onContinue={actions.continueInstall}
          onNever={actions.neverOffer}
        />
      )}
    </>
  );
}
