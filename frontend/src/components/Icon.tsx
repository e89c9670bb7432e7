import type { JSX } from 'preact';

export type IconName =
  | 'download' | 'check' | 'search' | 'play' | 'folder' | 'trash' | 'close'
  | 'min' | 'max' | 'link' | 'alert' | 'refresh' | 'layers';

const PATHS: Record<IconName, JSX.Element> = {
  download: <path d="M12 4v11M7.5 10.5 12 15l4.5-4.5M4.5 15v2.5a2 2 0 0 0 2 2h11a2 2 0 0 0 2-2V15" />,
  check: <path d="m5 12.5 4.5 4.5L19 7.5" />,
  search: <path d="M11 4.5a6.5 6.5 0 1 0 0 13 6.5 6.5 0 0 0 0-13ZM19.5 19.5l-3.9-3.9" />,
  play: <path d="M8 5.6v12.8a.9.9 0 0 0 1.4.8l10-6.4a.9.9 0 0 0 0-1.6l-10-6.4a.9.9 0 0 0-1.4.8Z" fill="currentColor" />,
  folder: <path d="M3.5 7.5a2 2 0 0 1 2-2h3.8l2.2 2.5h7a2 2 0 0 1 2 2v7.5a2 2 0 0 1-2 2h-13a2 2 0 0 1-2-2Z" />,
  trash: <path d="M4.5 7h15M9.5 7V4.8h5V7M6.5 7l.9 11.6a1.6 1.6 0 0 0 1.6 1.4h6a1.6 1.6 0 0 0 1.6-1.4L17.5 7M10 11v5M14 11v5" />,
  close: <path d="m6.5 6.5 11 11M17.5 6.5l-11 11" />,
  min: <path d="M5.5 12h13" />,
  max: <rect x="5.5" y="5.5" width="13" height="13" rx="2.5" />,
  link: <path d="M10 14a4 4 0 0 0 5.7 0l3-3A4 4 0 0 0 13 5.3l-1 1M14 10a4 4 0 0 0-5.7 0l-3 3a4 4 0 0 0 5.7 5.7l1-1" />,
  alert: <path d="M12 3.5a8.5 8.5 0 1 0 0 17 8.5 8.5 0 0 0 0-17ZM12 7.8v5M12 16.2v.1" />,
  refresh: <path d="M19.5 12a7.5 7.5 0 1 1-2.3-5.4M19.5 4.5v4h-4" />,
  layers: <path d="m12 4 8 4.5-8 4.5-8-4.5ZM4 15.5 12 20l8-4.5" />,
};

export function Icon({ name, size = 18 }: { name: string; size?: number }) {
  const shape = (PATHS as Record<string, JSX.Element | undefined>)[name];
  if (!shape) return null;
  return (
    <svg
      class="icon"
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      stroke-width="1.6"
      stroke-linecap="round"
      stroke-linejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      {shape}
    </svg>
  );
}
