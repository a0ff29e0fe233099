#!/usr/bin/python
# -*- coding: utf-8 -*-

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r'''
---
module: kvt_settings
short_description: Sets keys of one settings section of a KVT device
description:
  - Reads one settings section (network, streaming camera, monitoring or time server) with
    quorva-cli, and sends only the keys whose value differs (C(quorva-cli SECTION set)).
  - The keys and their values are those of C(quorva-cli SECTION show) and C(SECTION set);
    flags may be given as booleans.
  - In check mode nothing is sent; in diff mode the section is shown before and after.
version_added: 1.0.0
author:
  - QUORVA developers
options:
  section:
    description:
      - The settings section.
    type: str
    required: true
    choices: [net, stream, monitor, ntp]
  values:
    description:
      - The keys to set and their values, e.g. C(server1), C(interval-h) for C(ntp).
    type: dict
    required: true
extends_documentation_fragment:
  - quorva.kvt.kvt
'''

EXAMPLES = r'''
- name: The site's time server
  quorva.kvt.kvt_settings:
    host: "{{ ansible_host }}"
    password: "{{ kvt_password }}"
    section: ntp
    values:
      server1: ntp.site.example
      interval-h: 4
      dst: true
'''

RETURN = r'''
changed_keys:
  description: The keys that differed (and were sent unless in check mode).
  returned: always
  type: list
  elements: str
  sample: [server1, interval-h]
before:
  description: The section as the device held it.
  returned: always
  type: dict
'''

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.quorva.kvt.plugins.module_utils.kvt import Kvt, cli_text, common_args


def lines(section):
    return ''.join('%s=%s\n' % (k, cli_text(section[k])) for k in sorted(section))


def main():
    module = AnsibleModule(
        argument_spec=common_args(
            section=dict(type='str', required=True, choices=['net', 'stream', 'monitor', 'ntp']),
            values=dict(type='dict', required=True)),
        supports_check_mode=True)
    kvt = Kvt(module)
    section = module.params['section']
    before = kvt.run([section, 'show'])[1]
    unknown = sorted(k for k in module.params['values'] if k not in before)
    if unknown:
        module.fail_json(msg='unknown key for %s: %s' % (section, ', '.join(unknown)))
    wanted = dict((k, cli_text(v)) for k, v in module.params['values'].items())
    changed = sorted(k for k, v in wanted.items() if cli_text(before[k]) != v)
    result = dict(changed=bool(changed), changed_keys=changed, before=before)
    if changed and module._diff:
        after = dict((k, cli_text(v)) for k, v in before.items())
        after.update(wanted)
        result['diff'] = dict(before=lines(before), after=lines(after),
                              before_header='%s:%d %s' % (kvt.host, kvt.port, section),
                              after_header='%s:%d %s' % (kvt.host, kvt.port, section))
    if changed and not module.check_mode:
        kvt.run([section, 'set'] + ['%s=%s' % (k, wanted[k]) for k in changed], parse=False)
    module.exit_json(**result)


if __name__ == '__main__':
    main()
