'use strict';
const crypto = require('node:crypto');

const hashToken = (token) => crypto.createHash('sha256').update(token, 'utf8').digest('hex');
const TOKEN = /^[A-Za-z0-9_-]{43}$/;

// Session tokens are random and shown once; the store keeps only their hash.
class Sessions {
  constructor(store, clock, ttlSeconds) {
    this.store = store;
    this.clock = clock;
    this.ttlMs = ttlSeconds * 1000;
  }

  async issue(profileId, deviceId) {
    const token = crypto.randomBytes(32).toString('base64url');
    const now = this.clock.nowMs();
    await this.store.createSession({ tokenHash: hashToken(token), profileId, deviceId, now, expiresAt: now + this.ttlMs });
    return token;
  }

  // null when the token is malformed, unknown or expired.
  async find(token) {
    const key = this.lookupKey(token);
    return key ? this.store.session(key.tokenHash, key.now) : null;
  }

  // What the store looks a token up by now, or null for a malformed token. `tokenHash`: the
  // token's hash when another thread already took it (tokenHashOf).
  lookupKey(token, tokenHash = null) {
    if (typeof token !== 'string' || !TOKEN.test(token)) return null;
    return { tokenHash: tokenHash || hashToken(token), now: this.clock.nowMs() };
  }
}

// The hash a well-formed token is looked up by, else null.
const tokenHashOf = (token) => (typeof token === 'string' && TOKEN.test(token) ? hashToken(token) : null);

module.exports = { Sessions, hashToken, tokenHashOf };
