/* The window's icon: the desktop icon's 64 px picture, built into the program. */
	.section .rodata
	.balign 16
	.global krellix_window_icon
krellix_window_icon:
	.incbin KRELLIX_WINDOW_ICON
	.global krellix_window_icon_end
krellix_window_icon_end:
	.section .note.GNU-stack,"",@progbits
