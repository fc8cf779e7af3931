#!/usr/bin/env bash
# Starts (initialising it the first time) or stops a private PostgreSQL
# cluster whose data, log and Unix socket live in DIR; it listens on no TCP
# port. "start" creates the empty database "karve" owned by the role "karve"
# and prints the connection URI as its last line.
#   bash scripts/pg-local.sh start DIR
#   bash scripts/pg-local.sh stop DIR
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"

die() {
    echo "pg-local: $*" >&2
    exit 1
}

[ $# -eq 2 ] && { [ "$1" = start ] || [ "$1" = stop ]; } || die "usage: pg-local.sh start|stop DIR"
ACTION="$1"
DIR="$2"

if [ "$ACTION" = start ]; then
    bash "$ROOT/scripts/install-deps.sh" >&2
fi
BIN=/usr/lib/postgresql/15/bin
[ -x "$BIN/pg_ctl" ] || die "PostgreSQL 15 is not installed ($BIN/pg_ctl not found)"

# The server never runs as root: as root it runs as the system user postgres.
AS=()
if [ "$(id -u)" -eq 0 ]; then
    id postgres >/dev/null 2>&1 || die "the system user 'postgres' does not exist"
    AS=(runuser -u postgres --)
fi

if [ "$ACTION" = stop ]; then
    [ -d "$DIR/data" ] || die "no cluster in $DIR"
    DIR="$(cd "$DIR" && pwd)"
    if "${AS[@]}" "$BIN/pg_ctl" -D "$DIR/data" status >/dev/null 2>&1; then
        "${AS[@]}" "$BIN/pg_ctl" -D "$DIR/data" -m fast -w stop >&2
    else
        echo "pg-local: the cluster in $DIR is not running" >&2
    fi
    exit 0
fi

mkdir -p "$DIR"
DIR="$(cd "$DIR" && pwd)"
# Unix socket paths are limited to 107 bytes.
SOCKET="$DIR/.s.PGSQL.5432"
[ ${#SOCKET} -le 107 ] || die "the folder's path is too long for a Unix socket: $DIR"
if ((${#AS[@]})); then
    chown postgres: "$DIR"
    "${AS[@]}" test -x "$DIR" || die "the user postgres cannot reach $DIR (a parent folder is closed to it)"
fi
chmod 0700 "$DIR"

if [ ! -f "$DIR/data/PG_VERSION" ]; then
    "${AS[@]}" "$BIN/initdb" -D "$DIR/data" -U postgres --auth=trust --encoding=UTF8 \
        --locale=C.UTF-8 >"$DIR/initdb.log" 2>&1 || die "initdb failed, see $DIR/initdb.log"
fi

if ! "${AS[@]}" "$BIN/pg_ctl" -D "$DIR/data" status >/dev/null 2>&1; then
    "${AS[@]}" "$BIN/pg_ctl" -D "$DIR/data" -l "$DIR/server.log" -w -t 60 \
        -o "-c listen_addresses='' -c unix_socket_directories='$DIR'" start >&2 ||
        die "the server did not start, see $DIR/server.log"
fi

psql_admin() {
    "${AS[@]}" psql -X -q -v ON_ERROR_STOP=1 -h "$DIR" -U postgres -d postgres "$@"
}
if [ "$(psql_admin -tAc "SELECT count(*) FROM pg_roles WHERE rolname = 'karve'")" = 0 ]; then
    # CREATEDB lets the server tests make and drop scratch databases.
    psql_admin -c "CREATE ROLE karve LOGIN CREATEDB"
fi
if [ "$(psql_admin -tAc "SELECT count(*) FROM pg_database WHERE datname = 'karve'")" = 0 ]; then
    psql_admin -c "CREATE DATABASE karve OWNER karve ENCODING 'UTF8' TEMPLATE template0"
fi

# Characters outside the URI's unreserved set are percent-encoded.
encoded=""
for ((i = 0; i < ${#DIR}; i++)); do
    c="${DIR:i:1}"
    case "$c" in
    [A-Za-z0-9/._~-]) encoded+="$c" ;;
    *) encoded+="$(printf '%%%02X' "'$c")" ;;
    esac
done
echo "postgresql://karve@/karve?host=$encoded"
