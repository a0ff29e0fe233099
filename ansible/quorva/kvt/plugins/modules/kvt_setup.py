#!/usr/bin/python
# -*- coding: utf-8 -*-

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r'''
---
module: kvt_setup
short_description: Sends a setup file to a KVT device when it differs
description:
  - Compares a setup file (C(.qrs)) with the setup the device holds
    (C(quorva-cli setup diff --device)) and sends the file only when they differ.
  - In check mode nothing is sent; the task reports whether sending would change the device.
  - In diff mode the differing values are shown, the device's before and the file's after.
version_added: 1.0.0
author:
  - QUORVA developers
options:
  src:
    description:
      - The setup file on the controller.
    type: path
    required: true
extends_documentation_fragment:
  - quorva.kvt.kvt
'''

EXAMPLES = r'''
- name: Roll the site's setup out
  quorva.kvt.kvt_setup:
    host: "{{ ansible_host }}"
    password: "{{ kvt_password }}"
    src: files/site.qrs
'''

RETURN = r'''
differences:
  description: "One line per difference, C(PATH: DEVICE -> FILE), as quorva-cli prints it."
  returned: always
  type: list
  elements: str
  sample: ["setup 1 / alarm area 1 / match %: 40 -> 33"]
'''

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.quorva.kvt.plugins.module_utils.kvt import Kvt, common_args


def main():
    module = AnsibleModule(argument_spec=common_args(src=dict(type='path', required=True)),
                           supports_check_mode=True)
    kvt = Kvt(module)
    src = module.params['src']
    rc, doc = kvt.run(['setup', 'diff', src, '--device'], ok=(0, 1))
    differences = doc.get('differences', []) if rc == 1 else []
    result = dict(changed=bool(differences), differences=[d['line'] for d in differences])
    if differences and module._diff:
        before = ''.join('%s: %s\n' % (d['path'], d['before'] if d['before'] is not None else '')
                         for d in differences)
        after = ''.join('%s: %s\n' % (d['path'], d['after']) for d in differences)
        result['diff'] = dict(before=before, after=after,
                              before_header='%s:%d (device)' % (kvt.host, kvt.port),
                              after_header=src)
    if differences and not module.check_mode:
        kvt.run(['setup', 'push', src], parse=False)
    module.exit_json(**result)


if __name__ == '__main__':
    main()
