#!/usr/bin/python
# -*- coding: utf-8 -*-

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r'''
---
module: kvt_log
short_description: Fetches a month's event log of a KVT device
description:
  - Reads the event log of one month (C(quorva-cli log pull)) and writes it to C(dest) on
    the controller, as the program writes it.
  - Changed when C(dest) is new or its content differs. Reading changes nothing on the device.
  - In check mode the log is read but nothing is written.
version_added: 1.0.0
author:
  - QUORVA developers
options:
  month:
    description:
      - The month, 1 to 12.
    type: int
    required: true
  dest:
    description:
      - The log file on the controller.
    type: path
    required: true
extends_documentation_fragment:
  - quorva.kvt.kvt
'''

EXAMPLES = r'''
- name: Keep last month's log
  quorva.kvt.kvt_log:
    host: "{{ ansible_host }}"
    password: "{{ kvt_password }}"
    month: 11
    dest: "logs/{{ inventory_hostname }}-11.log"
'''

RETURN = r'''
bytes:
  description: Size of the log file.
  returned: always
  type: int
lines:
  description: Lines of the log file.
  returned: always
  type: int
'''

import filecmp
import os
import shutil
import tempfile

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.quorva.kvt.plugins.module_utils.kvt import Kvt, common_args


def main():
    module = AnsibleModule(argument_spec=common_args(month=dict(type='int', required=True),
                                                     dest=dict(type='path', required=True)),
                           supports_check_mode=True)
    month = module.params['month']
    if month < 1 or month > 12:
        module.fail_json(msg='month must be 1 to 12, not %d' % month)
    kvt = Kvt(module)
    dest = module.params['dest']
    work = tempfile.mkdtemp(prefix='kvt_log.')
    try:
        fetched = os.path.join(work, 'month.log')
        doc = kvt.run(['log', 'pull', str(month), fetched])[1]
        changed = not (os.path.exists(dest) and filecmp.cmp(fetched, dest, shallow=False))
        if changed and not module.check_mode:
            folder = os.path.dirname(os.path.abspath(dest))
            if not os.path.isdir(folder):
                os.makedirs(folder)
            module.atomic_move(fetched, dest)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    module.exit_json(changed=changed, dest=dest, bytes=doc.get('bytes'), lines=doc.get('lines'))


if __name__ == '__main__':
    main()
