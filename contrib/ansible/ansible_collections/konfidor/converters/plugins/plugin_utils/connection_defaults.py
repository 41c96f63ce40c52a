# -*- coding: utf-8 -*-
# Copyright: (c) 2026, Konfidor developers
# Licence: proprietary, see LICENSE in the collection.
#
# The collection's modules run on the controller and reach the converter themselves:
# the host's connection variables are where a network team keeps its address, port
# and password, so they are the defaults of the modules' options.

from __future__ import (absolute_import, division, print_function)
__metaclass__ = type

from ansible.plugins.action import ActionBase

# Each option, and the variables that give it in turn when the task does not.
DEFAULTS = (
    ('address', ('ansible_host', 'inventory_hostname')),
    ('port', ('ansible_port',)),
    ('password', ('ansible_password',)),
    # The converter the inventory knows at the address, not whatever answers there now.
    ('serial', ('converter_serial',)),
)


class ConverterAction(ActionBase):
    """Runs the module of the same name with its address, port, password and serial
    number taken from the host's variables where the task gives none."""

    def run(self, tmp=None, task_vars=None):
        self._supports_check_mode = True
        task_vars = task_vars or {}
        result = super(ConverterAction, self).run(tmp, task_vars)
        del tmp
        args = dict(self._task.args)
        for option, variables in DEFAULTS:
            if args.get(option) is not None:
                continue
            for variable in variables:
                if task_vars.get(variable) is not None:
                    args[option] = self._templar.template(task_vars[variable])
                    break
        result.update(self._execute_module(module_name=self._task.resolved_action,
                                           module_args=args, task_vars=task_vars))
        return result
