'use strict';

class IdentityError extends Error {}

// The social-login check. Each provider says which tokens are its own and verifies them;
// a real provider (one that asks its issuer about the token) registers beside the dev one.
//
// A provider is { name, claims(token) -> bool, async verify(token) -> { subject, email } }
// and throws IdentityError with a reason when the token does not verify.
class IdentityVerifier {
  constructor() {
    this.providers = [];
  }

  register(provider) {
    this.providers.push(provider);
    return this;
  }

  async verify(token) {
    if (typeof token !== 'string' || token === '') throw new IdentityError('no identity token');
    const provider = this.providers.find((p) => p.claims(token));
    if (!provider) throw new IdentityError('no identity provider of this server accepts the token');
    const id = await provider.verify(token);
    return { provider: provider.name, subject: id.subject, email: id.email || '' };
  }
}

module.exports = { IdentityVerifier, IdentityError };
