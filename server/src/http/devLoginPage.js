'use strict';

const escape = (s) => String(s).replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);

// The development login page: pick a test user, get a signed identity token.
function devLoginPage(issued) {
  const result = issued
    ? `<h2>Token for ${escape(issued.userId)}</h2>
<p>facebook_id: <code>${escape(issued.userId)}</code></p>
<p>identityToken (valid until ${escape(new Date(issued.expiresAt * 1000).toISOString())}):</p>
<textarea rows="5" cols="80" readonly>${escape(issued.identityToken)}</textarea>`
    : '';
  return `<!doctype html>
<html lang="zh-Hant"><head><meta charset="utf-8"><title>Tamarind dev login</title></head>
<body>
<h1>Tamarind development login</h1>
<p>Issues identity tokens for test users. Only for development servers.</p>
<form method="get" action="login">
  <label>User id <input name="user" required pattern="[A-Za-z0-9_.\\-]{1,64}"></label>
  <label>E-mail <input name="email" type="email"></label>
  <input type="hidden" name="format" value="html">
  <button type="submit">Log in</button>
</form>
${result}
</body></html>
`;
}

module.exports = { devLoginPage };
