import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';
import preact from '@preact/preset-vite';

// The shell sets a policy of its own; this one repeats it for the built page.
const CSP =
  "default-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'; " +
  "img-src 'self' data: https:; font-src 'self'; connect-src 'self'";

function policy(): Plugin {
  return {
    name: 'dravna-csp',
    apply: 'build',
    // Right after the charset, so it governs the script and style sheet tags.
    transformIndexHtml: (html) =>
      html.replace(/(<meta charset="UTF-8" \/>)/, `$1\n    <meta http-equiv="Content-Security-Policy" content="${CSP}" />`),
  };
}

// The two fonts of the first screen (its text and the brand in the title bar)
// are asked for with the page itself, not only once the style sheet is read.
const FIRST_FONTS = ['onest-cyrillic-400-normal', 'unbounded-cyrillic-700-normal'];

function preloadFonts(): Plugin {
  return {
    name: 'dravna-preload-fonts',
    apply: 'build',
    transformIndexHtml: (_html, ctx) =>
      Object.keys(ctx.bundle ?? {})
        .filter((file) => FIRST_FONTS.some((f) => file.includes(`/${f}-`)) && file.endsWith('.woff2'))
        .map((file) => ({
          tag: 'link',
          attrs: { rel: 'preload', as: 'font', type: 'font/woff2', crossorigin: '', href: `./${file}` },
          injectTo: 'head' as const,
        })),
  };
}

// The dev server has no native shell, so it loads the in-memory one first.
function devMock(): Plugin {
  return {
    name: 'dravna-dev-mock',
    apply: 'serve',
    transformIndexHtml: () => [
      { tag: 'script', attrs: { type: 'module', src: '/src/mock/dev.ts' }, injectTo: 'head' },
    ],
  };
}

export default defineConfig({
  base: './',
  plugins: [preact({ devtoolsInProd: false, prefreshEnabled: false }), policy(), preloadFonts(), devMock()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // The oldest WebView2 runtime we accept is Chromium 94; WebKitGTK on Linux
    // is held to Safari 15 (and still wants some -webkit- prefixes).
    target: ['chrome94', 'safari15'],
    cssTarget: ['chrome94', 'safari15'],
    cssCodeSplit: false,
    modulePreload: false,
    assetsInlineLimit: 0,
    reportCompressedSize: false,
  },
  test: {
    include: ['src/**/*.test.{ts,tsx}'],
    environment: 'node',
  },
});
