import { useEffect, useRef } from 'preact/hooks';
import type { Actions } from '../lib/actions';
import type { ReportActions } from '../lib/reportActions';
import { canInstall, installedMap, pendingUpdates, selectedGame, type PageState } from '../lib/state';
import { updateOf } from '../lib/updates';
import type { Store } from '../lib/store';
import { useStore } from '../lib/useStore';
import { ErrorScreen } from './ErrorScreen';
import { GameList } from './GameList';
import { GamePage } from './GamePage';
import { ImportDialog } from './ImportDialog';
import { LoadingScreen } from './LoadingScreen';
import { ModDetails } from './ModDetails';
import { OfferDialog } from './OfferDialog';
import { ShareDialog } from './ShareDialog';
import { TitleBar } from './TitleBar';
import { Toast } from './Toast';
import './App.css';

interface Props {
  store: Store<PageState>;
  actions: Actions;
  report: ReportActions;
  contentRef: { current: HTMLElement | null };
}

export function App({ store, actions, report, contentRef }: Props) {
  const s = useStore(store);
  const game = selectedGame(s);
  const installed = installedMap(s);
  const ref = useRef<HTMLElement>(null);
  contentRef.current = ref.current;
  useEffect(() => {
    contentRef.current = ref.current;
  });

  const open = s.openMod && game ? s.openMod : null;
  const importing = s.importOpen && !!game;
  const dialog = s.offerDialogOpen || !!s.shareCode || importing;
  // Escape closes the details panel, but not under a dialog: that one takes the key itself.
  const closable = !!open && !dialog;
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
          {game && <GamePage s={s} game={game} actions={actions} report={report} />}
        </main>
      </div>
    );

  return (
    <>
      {/* The title bar stays usable under the details panel: the window can still be moved and closed. */}
      <div class="shell" inert={dialog}>
        <TitleBar onMinimise={actions.minimise} onMaximise={actions.toggleMaximise} onClose={actions.quit} />
        {screen}
      </div>
      {open && game && (
        <div inert={dialog}>
          <ModDetails
            mod={open}
            gameId={game.id}
            installedVersion={installed[open.pkg] ?? ''}
            update={updateOf(pendingUpdates(s), open.pkg)}
            busy={s.installingPkg === open.pkg}
            canInstall={canInstall(s)}
            onClose={actions.closeDetails}
            onInstall={actions.install}
            onUpdate={actions.updateMod}
            onRemove={actions.uninstall}
            onOpenAddress={actions.openUrl}
          />
        </div>
      )}
      <Toast progress={s.progress} message={s.message} />
      {s.shareCode && <ShareDialog code={s.shareCode} onClose={actions.closeShare} />}
      {importing && (
        <ImportDialog
          game={game}
          games={s.games}
          mods={s.mods}
          installed={installed}
          busy={s.installingPkg !== ''}
          onInstall={actions.installList}
          onClose={actions.closeImport}
        />
      )}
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
