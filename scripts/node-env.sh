# Sourced by the scripts (and by hand: `. scripts/node-env.sh`): puts the Node.js 20 that
# scripts/bootstrap.sh brings into .tools/node, where there is one, first on PATH.
_tamarind_node="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/.tools/node"
if [ -x "$_tamarind_node/bin/node" ]; then
  case ":$PATH:" in
    *":$_tamarind_node/bin:"*) ;;
    *) export PATH="$_tamarind_node/bin:$PATH" ;;
  esac
  # Unlike Debian's, this build trusts only its own CA list; add the system's (local CAs included).
  if [ -z "${NODE_EXTRA_CA_CERTS:-}" ] && [ -f /etc/ssl/certs/ca-certificates.crt ]; then
    export NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt
  fi
fi
unset _tamarind_node
