// The product's web site; OpenURL opens only https:// addresses.
export const SITE_HOST = 'dravna.ru';
export const SITE_URL = `https://${SITE_HOST}/`;

export const guideUrl = (gameId: string) => `${SITE_URL}${gameId}/kak-ustanovit-mody/`;
export const modUrl = (gameId: string, slug: string) => `${SITE_URL}${gameId}/${slug}/`;
