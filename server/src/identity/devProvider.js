'use strict';
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const { IdentityError } = require('./index');

const ISSUER = 'tamarind-dev';
const USER_ID = /^[A-Za-z0-9_.-]{1,64}$/;
const EMAIL = /^[^\s@<>"]{1,64}@[^\s@<>"]{1,190}$/;
const SKEW_SECONDS = 60;

const b64url = (buf) => Buffer.from(buf).toString('base64url');

function decodeJson(part) {
  try {
    const v = JSON.parse(Buffer.from(part, 'base64url').toString('utf8'));
    return v && typeof v === 'object' && !Array.isArray(v) ? v : null;
  } catch {
    return null;
  }
}

// Development identity provider: issues HS256-signed tokens (JWT form) for any test user id
// it is asked for, so the whole login flow runs without an outside service.
class DevIdentityProvider {
  constructor({ secret, ttlSeconds, clock }) {
    if (!secret || secret.length < 32) throw new Error('the dev identity secret must be at least 32 characters');
    this.name = 'dev';
    this.key = Buffer.from(secret, 'utf8');
    this.ttl = ttlSeconds;
    this.clock = clock;
  }

  static validUser(user) {
    return typeof user === 'string' && USER_ID.test(user);
  }

  static validEmail(email) {
    return typeof email === 'string' && (email === '' || EMAIL.test(email));
  }

  sign(data) {
    return crypto.createHmac('sha256', this.key).update(data).digest();
  }

  issue(user, email = '') {
    if (!DevIdentityProvider.validUser(user)) throw new IdentityError('user must be 1-64 of A-Z a-z 0-9 _ . -');
    if (!DevIdentityProvider.validEmail(email)) throw new IdentityError('email is not an e-mail address');
    const iat = this.clock.nowSeconds();
    const header = b64url(JSON.stringify({ alg: 'HS256', typ: 'JWT', kid: ISSUER }));
    const claims = { iss: ISSUER, sub: user, iat, exp: iat + this.ttl };
    if (email) claims.email = email;
    const body = `${header}.${b64url(JSON.stringify(claims))}`;
    return { token: `${body}.${b64url(this.sign(body))}`, expiresAt: iat + this.ttl };
  }

  claims(token) {
    const parts = token.split('.');
    if (parts.length !== 3) return false;
    const header = decodeJson(parts[0]);
    return Boolean(header && header.kid === ISSUER);
  }

  async verify(token) {
    const parts = token.split('.');
    const header = parts.length === 3 ? decodeJson(parts[0]) : null;
    if (!header || header.alg !== 'HS256') throw new IdentityError('identity token is not an HS256 token');
    const expected = this.sign(`${parts[0]}.${parts[1]}`);
    const given = Buffer.from(parts[2], 'base64url');
    if (given.length !== expected.length || !crypto.timingSafeEqual(given, expected)) {
      throw new IdentityError('identity token signature does not verify');
    }
    const c = decodeJson(parts[1]);
    const now = this.clock.nowSeconds();
    if (!c || c.iss !== ISSUER || !DevIdentityProvider.validUser(c.sub)) throw new IdentityError('identity token claims are malformed');
    if (!Number.isInteger(c.exp) || c.exp <= now) throw new IdentityError('identity token has expired');
    // A token made for a longer life than this server grants (an older setting) ends now.
    if (!Number.isInteger(c.iat) || c.exp - c.iat > this.ttl) throw new IdentityError(`identity token lives longer than the ${this.ttl} s allowed`);
    if (!Number.isInteger(c.iat) || c.iat > now + SKEW_SECONDS) throw new IdentityError('identity token is issued in the future');
    return { subject: c.sub, email: typeof c.email === 'string' ? c.email : '' };
  }
}

// The signing secret: the environment's, else the one kept in the secret file, created once
// with owner-only access.
function loadDevSecret(settings, log) {
  if (settings.identitySecret) return settings.identitySecret;
  const file = settings.identitySecretFile;
  try {
    return fs.readFileSync(file, 'utf8').trim();
  } catch (e) {
    if (e.code !== 'ENOENT') throw new Error(`cannot read the identity secret file ${file}: ${e.code}`);
  }
  fs.mkdirSync(path.dirname(file), { recursive: true, mode: 0o700 });
  const secret = crypto.randomBytes(32).toString('hex');
  try {
    fs.writeFileSync(file, `${secret}\n`, { mode: 0o600, flag: 'wx' });
    log.info('identity', `generated a new dev identity secret in ${file}`);
    return secret;
  } catch (e) {
    // Another process created it first.
    if (e.code === 'EEXIST') return fs.readFileSync(file, 'utf8').trim();
    throw e;
  }
}

module.exports = { DevIdentityProvider, loadDevSecret, ISSUER };
