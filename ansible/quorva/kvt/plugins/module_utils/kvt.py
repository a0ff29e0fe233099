# -*- coding: utf-8 -*-
# What the quorva.kvt modules share: the common options and one way to run
# quorva-cli against a device with the password in its environment.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json
import os
import subprocess

from ansible.module_utils.basic import env_fallback

COMMON_ARGS = dict(
    host=dict(type='str', required=True),
    port=dict(type='int', default=81),
    password=dict(type='str', no_log=True, fallback=(env_fallback, ['QUORVA_PASSWORD'])),
    timeout=dict(type='int', default=120),
    quorva_cli=dict(type='path'),
)


def common_args(**extra):
    options = dict(COMMON_ARGS)
    options.update(extra)
    return options


class Kvt(object):
    """One device, reached through quorva-cli."""

    def __init__(self, module):
        self.module = module
        p = module.params
        self.cli = p['quorva_cli'] or module.get_bin_path('quorva-cli', required=True)
        self.host = p['host']
        self.port = p['port']
        self.password = p['password']
        self.timeout = p['timeout']

    def run(self, words, ok=(0,), device=True, parse=True):
        """Runs quorva-cli WORDS (with --json when parse); fails the task with
        quorva-cli's own error line unless the exit code is in ok."""
        args = [self.cli]
        if device:
            args += ['--host', self.host, '--port', str(self.port)]
        args += list(words)
        if parse:
            args.append('--json')
        env = dict(os.environ)
        env.pop('QUORVA_PASSWORD', None)
        if device:
            if not self.password:
                self.module.fail_json(msg='no password: give password or set QUORVA_PASSWORD')
            env['QUORVA_PASSWORD'] = self.password
        try:
            done = subprocess.run(args, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, timeout=self.timeout, check=False)
        except subprocess.TimeoutExpired:
            self.module.fail_json(msg='quorva-cli %s took longer than %d s' % (' '.join(words[:2]), self.timeout))
        except OSError as e:
            self.module.fail_json(msg='cannot run %s: %s' % (self.cli, e))
        out = done.stdout.decode('utf-8', 'replace')
        err = done.stderr.decode('utf-8', 'replace')
        if done.returncode not in ok:
            lines = [line for line in err.splitlines() if line.strip()]
            msg = lines[0] if lines else 'quorva-cli %s: exit %d' % (' '.join(words[:2]), done.returncode)
            if msg.startswith('quorva-cli: '):
                msg = msg[len('quorva-cli: '):]
            self.module.fail_json(msg=msg, rc=done.returncode, stderr=err)
        if not parse:
            return done.returncode, out
        try:
            return done.returncode, json.loads(out) if out.strip() else {}
        except ValueError:
            self.module.fail_json(msg='quorva-cli %s printed no JSON document' % ' '.join(words[:2]), stdout=out)


def cli_text(value):
    """A value as the CLI's KEY=VALUE words and its key=value lines write it."""
    if isinstance(value, bool):
        return '1' if value else '0'
    if value is None:
        return ''
    if isinstance(value, float) and value.is_integer():
        return str(int(value))
    return str(value)
