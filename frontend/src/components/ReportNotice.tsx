import { useContext } from 'preact/hooks';
import { usePage } from '../lib/page';
import { explain, noticeTitle, NOT_STARTED, PROTON_HINT, UNITY_LOG_HINT } from '../lib/report';
import { ReportActionsContext } from '../lib/reportActions';
import { installedMap, stillPending } from '../lib/state';
import { Icon } from './Icon';
import './ReportNotice.css';

// What the last run of the game went wrong with, under the game's hero.
export function ReportNotice() {
  const report = useContext(ReportActionsContext);
  const [shown, gameId, proton, mods, installed, answered] = usePage(
    (s) => [s.report, s.selectedGameId, s.gameState?.proton, s.mods, installedMap(s), s.updates] as const,
  );
  if (!report || !shown || shown.gameId !== gameId) return null;
  const problems = shown.report.problems ?? [];
  const context = { mods, installed, updates: stillPending(answered, installed) };
  const title = shown.notStarted ? NOT_STARTED : noticeTitle(problems);
  return (
    <section class="report" aria-label="Последний запуск игры">
      <div class="report-head">
        <Icon name="alert" size={18} />
        <h2 class="report-title">{title}</h2>
        <button type="button" class="report-close" aria-label="Скрыть" onClick={report.dismiss}>
          <Icon name="close" size={16} />
        </button>
      </div>
      {shown.notStarted && proton && <p class="report-text">{PROTON_HINT}</p>}
      {!shown.notStarted && (
        <ul class="report-list">
          {problems.map((p, i) => {
            const e = explain(p, context);
            return (
              <li key={i}>
                <span class="report-text">{e.text}</span>
                {e.detail && <code class="report-detail">{e.detail}</code>}
                {e.actions.map((a) => (
                  <button type="button" class="pill small" key={a.label} onClick={() => report.act(a)}>
                    {a.label}
                  </button>
                ))}
              </li>
            );
          })}
        </ul>
      )}
      {!shown.notStarted && !shown.report.unityLog && (
        <p class="report-text report-hint">
          {UNITY_LOG_HINT}
          <button type="button" class="pill small" onClick={report.enableUnityLog}>
            Включить подробный журнал
          </button>
        </p>
      )}
      <button type="button" class="pill small report-copy" onClick={report.copy}>
        Скопировать сведения для помощи
      </button>
      {shown.copyText && (
        <textarea class="report-copied" readOnly rows={6} aria-label="Сведения для помощи" value={shown.copyText}
          ref={(el) => el?.select()} />
      )}
    </section>
  );
}
