# No record tried to put back a mixer that an undone switch made.
! grep -q "Error Overriding Refed Biped" 13_reopen_undone.out
